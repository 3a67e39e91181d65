#!/usr/bin/env bash
# Builds the Debian package of Mirabo with CPack and checks it:
#
#   tools/package.sh
#
# builds everything into build/ (as tools/build.sh does), packs mirabo_VERSION_ARCH.deb into
# build/package/, shows what the package declares (dpkg-deb --info) and holds (--contents),
# and runs lintian on it, which must report no error. It takes a few minutes after a build, so
# it is not part of the test command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
command -v lintian >/dev/null || { echo "package: lintian missing (apt-get install lintian)" >&2; exit 1; }
"$root/tools/build.sh"

out="$root/build/package"
rm -rf "$out"
(cd "$root/build" && cpack -G DEB -B "$out" >"$root/build/cpack.log") ||
  { cat "$root/build/cpack.log" >&2; exit 1; }
deb=$(find "$out" -maxdepth 1 -name 'mirabo_*.deb' | head -1)
[ -n "$deb" ] || { echo "package: CPack made no package" >&2; exit 1; }

dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
echo "package: lintian $deb"
lintian --fail-on error --info "$deb"
echo "package: $deb"
