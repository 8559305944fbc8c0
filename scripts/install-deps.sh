#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking Velto needs.
# Safe to run again; non-interactive; works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  # LLVM's linker: links the sanitizer build's large test programs in under half the time of ld.
  lld
  libsqlite3-dev
  libssl-dev
  libargon2-dev
  libarchive-dev libzstd-dev
  libcurl4-openssl-dev ca-certificates
  libasio-dev
  # DNS-SD of the LAN peers: the Avahi client library (the daemon is the terminal's own at run
  # time); iproute2's ip for the network namespaces the LAN's beacon test makes.
  libavahi-client-dev iproute2
  libhowardhinnant-date-dev tzdata
  libicu-dev
  libfmt-dev
  libgtest-dev libgmock-dev googletest
  libcpp-httplib-dev
  libbenchmark-dev
  nlohmann-json3-dev libsimdjson-dev
  # The bridge's generator (scripts/gen-bridge.py) and binutils' nm for the exported-symbol check.
  python3 binutils
  # The UI (ui/): Qt 6 Quick, the QML modules it imports, Quick Test, and rsvg-convert as the
  # independent SVG renderer its glyph tests compare with.
  qt6-declarative-dev qml6-module-qtquick qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qttest
  qml6-module-qt-labs-lottieqt
  # The menu's pictures as the core caches them (WebP and the like beside Qt's own PNG and JPEG).
  qt6-image-formats-plugins
  librsvg2-bin
  # The host program (runner/): the native services' Qt modules (the chime's sound effect, Bluetooth
  # printing, D-Bus for BlueZ and the desktop's notifications, which comes with qt6-base-dev), the
  # message bus daemon its notification test starts privately, Xvfb, Qt's xcb platform plugin and
  # xwininfo for the window tests and scripts/test's day under a display server, and the mingw-w64
  # cross compiler with its windres, which keeps the Windows-only files compiling.
  qt6-multimedia-dev qml6-module-qtmultimedia qt6-connectivity-dev qt6-base-dev dbus-daemon
  xvfb qt6-qpa-plugins x11-utils
  g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
  # Printed documents: shaping, glyphs and logo decoding; the QR and font-subsetting tools of
  # their tests and scripts.
  libharfbuzz-dev libfreetype-dev libwebp-dev libstb-dev fonts-dejavu-core python3-fonttools
  qrencode zbar-tools
  # The print tests' PNG references.
  zlib1g-dev
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
