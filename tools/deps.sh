#!/usr/bin/env bash
# Installs the Debian packages Mirabo needs to build, run and test, when they are missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  # GTK's C API, WebKitGTK, the stand-in site's HTTP library with its TLS, and X11 with the
  # raw pointer motion (XInput 2), the tests' XTest and the window shapes (SHAPE).
  libgtk-3-dev libwebkit2gtk-4.1-dev libcpp-httplib-dev libssl-dev libx11-dev libxi-dev libxtst-dev libxext-dev
  libgtest-dev libbenchmark-dev
  # The tests make their own certificates for the sim's HTTPS with the openssl command.
  openssl
  xvfb xauth x11-utils xdotool fonts-ipafont-gothic imagemagick clang-format
  # A window manager for the skins' end-to-end test (the frame goes with the skin).
  openbox
  # A Wayland session beside the virtual X display (the display backend test), and a private
  # bus with a mock logind (the power-off test).
  weston dbus-daemon python3-dbusmock
  # Metafile pictures: WMF through GdkPixbuf's metafile loader (which needs its fonts), EMF as
  # SVG through the emf2svg-conv helper and GdkPixbuf's SVG loader from librsvg.
  libwmf-0.2-7-gtk fonts-urw-base35 emf2svg librsvg2-common
  # The install check validates the desktop entry and the AppStream metadata.
  desktop-file-utils appstream
  # HTTP on the GLib loop: the version check and Grabbit.
  libcurl4-openssl-dev
  # WebKit's sandbox for the web processes.
  bubblewrap xdg-dbus-proxy
  # The fuzz targets (tools/fuzz.sh): clang with its libFuzzer and sanitizer runtimes.
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
