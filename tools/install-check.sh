#!/usr/bin/env bash
# Checks an installation as a member meets it:
#
#   tools/install-check.sh [BUILD]
#
# installs the build folder BUILD (default build/, built already) into a temporary prefix,
# validates the desktop entry and the AppStream metadata there, and starts the installed
# launcher with a fresh XDG_DATA_HOME under a folder with a Japanese name: once against
# hobnest-sim on a free loopback port (the program folder's Hosts.txt, prepared first, points
# at it and must be kept), until the main window shows the member's homepage; then, without
# starting Mirabo (--prepare), in a second fresh folder, which must get the real site's hosts,
# in a copy of the tests' Windows program folder (its own skins included) named by --folder and
# by MIRABO_FOLDER, and in folders that cannot be used. The program folders' files are compared
# byte for byte. Without a display it runs itself under xvfb-run. Every wait is for a
# condition, with a deadline.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$build"
fi

me=install-check
work=$(mktemp -d /tmp/mirabo-install-XXXXXX)
. "$root/tools/lib/sim-session.sh"

failures=0
checks=0
# check DESCRIPTION COMMAND...: counts a check, and reports it when the command fails.
check() {
  local what=$1
  shift
  checks=$((checks + 1))
  if ! "$@"; then
    echo "install-check: FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

# --- the installation ---
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed"
launcher="$prefix/bin/mirabo"
quillet="$prefix/lib/mirabo/AddIn/006Quillet/Quillet"
check "the launcher is installed" test -x "$launcher"
check "Mirabo is installed" cmp -s "$build/browser/Mirabo" "$prefix/lib/mirabo/Mirabo"
check "Quillet is installed" cmp -s "$build/template-editor/Quillet" "$quillet"
check "Grabbit is installed" cmp -s "$build/download-agent/Grabbit" "$prefix/lib/mirabo/AddIn/007Grabbit/Grabbit"
# quietly COMMAND...: runs the command, and shows what it said only when it fails.
quietly() {
  local said
  said=$("$@" 2>&1) || { echo "$said" | sed 's/^/  /' >&2; return 1; }
}
check "the desktop entry is valid" \
  quietly desktop-file-validate "$prefix/share/applications/jp.mirabo_soft.Mirabo.desktop"
check "the AppStream metadata is valid" \
  quietly appstreamcli validate --no-net "$prefix/share/metainfo/jp.mirabo_soft.Mirabo.metainfo.xml"
for name in mirabo mirabo-quillet mirabo-grabbit; do
  for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$name.png"
    check "$name's icon is ${size}x${size}" \
      test "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x${size}"
  done
  check "$name's scalable icon" test -s "$prefix/share/icons/hicolor/scalable/apps/$name.svg"
done
check "the manual page is installed" test -s "$prefix/share/man/man1/mirabo.1.gz"
check "the copyright file is installed" test -s "$prefix/share/doc/mirabo/copyright"
check "the Debian changelog is only in the package" \
  test ! -e "$prefix/share/doc/mirabo/changelog.Debian.gz"

# The real site's hosts, as a new program folder gets them.
real_hosts="$work/real-hosts"
printf '%s\r\n' "SITE = www.hobnest.jp" "HOMEPAGE = hp.hobnest.jp" "APP = app.hobnest.jp" \
  "BOARD = bbs.hobnest.jp" "UPDATE = www.mirabo-soft.jp" "SUPPORT = mirabo" >"$real_hosts"

# has_shipped_files FOLDER: the add-ins', the guide book's and the skins' files as shipped, and Quillet as a
# link to the installed one.
has_shipped_files() {
  local f=$1 dir file
  for dir in AddIn "Mirabo公式ガイドブック" Skin; do
    while IFS= read -r -d '' file; do
      cmp -s "$root/assets/$dir/$file" "$f/$dir/$file" || { echo "  $dir/$file differs" >&2; return 1; }
    done < <(cd "$root/assets/$dir" && find . -type f -printf '%P\0')
  done
  [ -L "$f/AddIn/006Quillet/Quillet" ] &&
    [ "$(readlink "$f/AddIn/006Quillet/Quillet")" = "$(readlink -f "$quillet")" ] &&
    [ -x "$f/AddIn/006Quillet/Quillet" ] || { echo "  AddIn/006Quillet/Quillet is no link to $quillet" >&2; return 1; }
}
mode_of() { stat -c %a "$1"; }

export XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset MIRABO_FOLDER

# --- a member's first start, against the stand-in site ---
start_sim "$build"

data_home="$work/ホブネスト 会員/データ"
folder="$data_home/mirabo"
mkdir -p "$folder"
chmod 700 "$folder"
for role in SITE HOMEPAGE APP BOARD UPDATE; do
  printf '%s = 127.0.0.1:%s\r\n' "$role" "$port"
done >"$folder/Hosts.txt"
printf 'taro\r\n0\r\n' >"$folder/your.id"
cp "$folder/Hosts.txt" "$work/sim-hosts"

# The launcher's preparation on its own first: Mirabo is started only in a folder whose
# Hosts.txt still points at the stand-in, so a launcher that overwrote it never sends Mirabo to
# the real site.
XDG_DATA_HOME="$data_home" "$launcher" --prepare >/dev/null || fail "the launcher did not prepare the folder"
cmp -s "$work/sim-hosts" "$folder/Hosts.txt" || fail "the launcher changed the member's Hosts.txt"

XDG_DATA_HOME="$data_home" "$launcher" >"$work/mirabo.log" 2>&1 &
mirabo=$!
pids+=("$mirabo")
main=""
# The caption names the release once the start-up's version check has run.
find_main() { main=$(xdotool search --onlyvisible --name '^Mirabo( Version .*)?$' 2>/dev/null | head -1); [ -n "$main" ]; }
until_ok 30 find_main || fail "Mirabo's main window did not appear"
homepage_fetched() {
  grep -q 'GET /@taro' "$work/hobnest-sim.log" &&
    grep -q 'GET /chat/log.jsp?id=taro' "$work/hobnest-sim.log"
}
until_ok 30 homepage_fetched || fail "the member's homepage was not fetched from the stand-in site"

check "Mirabo runs in the program folder" test "$(readlink "/proc/$mirabo/cwd")" = "$folder"
check "the prepared Hosts.txt is kept" cmp -s "$work/sim-hosts" "$folder/Hosts.txt"
check "your.id is kept" cmp -s <(printf 'taro\r\n0\r\n') "$folder/your.id"
check "the add-ins are added" has_shipped_files "$folder"
# The window carries the program's icon in both sizes the window list takes.
window_icons() { xprop -id "$main" -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON 2>/dev/null | tr -d ' ' | cut -d= -f2; }
icon_sizes() {
  local values
  IFS=, read -r -a values <<<"$(window_icons)"
  local at=0 sizes=""
  while [ $((at + 1)) -lt ${#values[@]} ]; do
    sizes+="${values[at]}x${values[at + 1]} "
    at=$((at + 2 + values[at] * values[at + 1]))
  done
  echo "$sizes"
}
check "the main window carries its icon" test "$(icon_sizes)" = "32x32 16x16 "
# Mirabo ends, and with it the web engine's processes, before their folders are looked at.
descendants() {
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}
mapfile -t processes < <(echo "$mirabo"; descendants "$mirabo")
pids+=("${processes[@]}")
all_ended() {
  local p
  for p in "${processes[@]}"; do kill -0 "$p" 2>/dev/null && return 1; done
  return 0
}
kill "$mirabo"
until_ok 20 all_ended || fail "Mirabo or its web processes did not end"

# --- later starts add what is missing and change nothing a member has ---
printf 'changed by the member\r\n' >>"$folder/AddIn/006Quillet/addin.txt"
cp "$folder/AddIn/006Quillet/addin.txt" "$work/member-addin.txt"
rm "$folder/AddIn/default.ico"
check "a later start prepares the folder" "$launcher" --folder "$folder" --prepare >/dev/null
check "a member's addin.txt is kept" cmp -s "$work/member-addin.txt" "$folder/AddIn/006Quillet/addin.txt"
check "a missing add-in icon comes back" cmp -s "$root/assets/AddIn/default.ico" "$folder/AddIn/default.ico"
check "Hosts.txt is still the member's" cmp -s "$work/sim-hosts" "$folder/Hosts.txt"
# A link left by another installation is pointed at this one; a member's own file stays.
ln -sfn /nowhere/Quillet "$folder/AddIn/006Quillet/Quillet"
"$launcher" --folder "$folder" --prepare >/dev/null
check "a stale Quillet link is pointed at this installation" \
  test "$(readlink "$folder/AddIn/006Quillet/Quillet")" = "$(readlink -f "$quillet")"
rm "$folder/AddIn/006Quillet/Quillet"
printf 'my own' >"$folder/AddIn/006Quillet/Quillet"
"$launcher" --folder "$folder" --prepare >/dev/null
check "a member's own Quillet stays" cmp -s <(printf 'my own') "$folder/AddIn/006Quillet/Quillet"

# --- a second member's first start: the real site's hosts (Mirabo is not started) ---
fresh="$work/二人目 の会員/data"
said=$(XDG_DATA_HOME="$fresh" "$launcher" --prepare 2>"$work/prepare.log") || fail "--prepare failed"
check "--prepare names the folder" test "$said" = "$fresh/mirabo"
check "a new program folder is the member's alone" test "$(mode_of "$fresh/mirabo")" = 700
check "a new program folder names the real site's hosts" cmp -s "$real_hosts" "$fresh/mirabo/Hosts.txt"
check "a new program folder gets the add-ins" has_shipped_files "$fresh/mirabo"
# (The guide book's pages are compared one by one above.)
check "a new program folder holds nothing else" test "$(cd "$fresh/mirabo" && find . -mindepth 1 ! -path './Mirabo公式ガイドブック*' | LC_ALL=C sort | tr '\n' ' ')" = \
  "./AddIn ./AddIn/006Quillet ./AddIn/006Quillet/Quillet ./AddIn/006Quillet/addin.txt ./AddIn/006Quillet/quillet.ico ./AddIn/007Grabbit ./AddIn/007Grabbit/Grabbit ./AddIn/007Grabbit/addin.txt ./AddIn/007Grabbit/grabbit.ico ./AddIn/default.ico ./Hosts.txt ./Skin ./Skin/Aozora ./Skin/Aozora.skn ./Skin/Aozora/buttons.bmp ./Skin/Aozora/deco.bmp ./Skin/Aozora/grip.bmp ./Skin/Aozora/handle.bmp ./Skin/Aozora/icon.bmp ./Skin/Sakura ./Skin/Sakura.skn ./Skin/Sakura/buttons.bmp ./Skin/Sakura/deco.bmp ./Skin/Sakura/grip.bmp ./Skin/Sakura/handle.bmp ./Skin/Sakura/icon.bmp "

# --- an existing Windows program folder, named by the option and by the variable ---
# The Windows program folder of the tests, with its add-ins, settings and the member's own skins
# (none of ours may be added beside them).
windows_folder() {
  local f=$1
  mkdir -p "$f"
  chmod 755 "$f"
  cp -r "$root/tests/fixtures/windows-folder/." "$f/"
}
for how in option variable; do
  win="$work/Windowsのミラボ $how"
  windows_folder "$win"
  (cd "$win" && find . -type f -exec md5sum {} + | sort) >"$work/before.txt"
  if [ "$how" = option ]; then
    check "a Windows folder by $how is prepared" "$launcher" --folder "$win" --prepare
  else
    check "a Windows folder by $how is prepared" env MIRABO_FOLDER="$win" "$launcher" --prepare
  fi >/dev/null
  check "a Windows folder by $how keeps its files" \
    cmp -s "$work/before.txt" <(cd "$win" && find . -type f ! -name Hosts.txt ! -path './Mirabo公式ガイドブック/*' ! -path './AddIn/007Grabbit/*' -exec md5sum {} + | sort)
  check "a Windows folder by $how keeps its mode" test "$(mode_of "$win")" = 755
  check "a Windows folder by $how gets none of our skins beside its own" \
    test "$(cd "$win/Skin" && LC_ALL=C ls -d -- *.skn | tr '\n' ' ')" = "Yoru.skn midori.skn 夕焼け.skn "
  check "a Windows folder by $how gets the real site's hosts" cmp -s "$real_hosts" "$win/Hosts.txt"
  check "a Windows folder by $how gets Quillet beside Quillet.exe" \
    test "$(readlink "$win/AddIn/006Quillet/Quillet")" = "$(readlink -f "$quillet")"
done

# --- folders that cannot be used: a clear message, a failure, nothing removed ---
printf 'a file' >"$work/plain file"
refused() {
  local expected=$1
  shift
  local status=0
  "$@" >/dev/null 2>"$work/refused.log" || status=$?
  [ "$status" -ne 0 ] && grep -q "^mirabo: .*$expected" "$work/refused.log" ||
    { echo "  status $status, said: $(cat "$work/refused.log")" >&2; return 1; }
}
check "a folder under a file cannot be made" \
  refused "cannot make" env XDG_DATA_HOME="$work/plain file/data" "$launcher" --prepare
check "a file is no program folder" refused "is not a folder" "$launcher" --folder "$work/plain file"
check "the file is left as it was" cmp -s <(printf 'a file') "$work/plain file"
blocked="$work/AddIn は ファイル"
mkdir "$blocked"
printf 'not a folder' >"$blocked/AddIn"
check "a folder whose AddIn is a file cannot be prepared" \
  refused 'cannot make "AddIn"' "$launcher" --folder "$blocked" --prepare
check "that AddIn is left as it was" cmp -s <(printf 'not a folder') "$blocked/AddIn"
check "an unknown argument is refused" refused "unknown argument" "$launcher" --colour
check "--help says how to name a folder" bash -c "'$launcher' --help | grep -q MIRABO_FOLDER"

echo "install-check: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
