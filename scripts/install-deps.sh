#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking Velto needs.
# Safe to run again; non-interactive; works as root or through sudo.
#
# Another install that holds the package manager's locks (apt, dpkg, the desktop's updater, or
# scripts/test and scripts/run started together) is waited for, as a person would wait: the script
# says once who holds which lock, waits for it to go (at most VELTO_PACKAGE_LOCK_WAIT seconds,
# 1800 unless set; then it stops with the lock named) and says when it goes on. The locks are
# found held in /proc/locks, dpkg's fcntl locks and flock(1)'s alike; apt-get then waits too
# (DPkg::Lock::Timeout) for one that takes a lock between the look and the call. VELTO_PACKAGE_LOCKS
# names the lock files (blank-separated) in place of dpkg's and apt's: the script's test holds a
# lock of its own that way, as a user without root.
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
  # Trying the program by hand under an Xvfb: real clicks and keys (xdotool) and pictures of the
  # window as the display server shows it (imagemagick's import).
  xdotool imagemagick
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

read -r -a locks <<<"${VELTO_PACKAGE_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"
lock_wait=${VELTO_PACKAGE_LOCK_WAIT:-1800}

# The process id holding a lock on the file (a POSIX or flock lock, from /proc/locks by the
# file's device and inode); nothing when none does or the file is not there.
lock_holder() {
  local major minor inode
  read -r major minor inode < <(stat -L -c '%Hd %Ld %i' "$1" 2>/dev/null) || return 0
  local id
  id=$(printf '%02x:%02x:%s' "$major" "$minor" "$inode")
  # "1: POSIX  ADVISORY  WRITE 1234 fe:00:405102 0 EOF"; a waiter's line reads "1: -> POSIX ...".
  awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks 2>/dev/null || true
}

wait_for_package_locks() {
  local waited=0 said="" file holder
  while :; do
    holder=""
    for file in "${locks[@]}"; do
      holder=$(lock_holder "$file")
      [ -n "$holder" ] && break
    done
    [ -z "$holder" ] && break
    if [ -z "$said" ]; then
      local name
      name=$(cat "/proc/$holder/comm" 2>/dev/null || echo "another program")
      echo "install-deps: another install holds $file ($name, process $holder); waiting for it to finish..."
      said=1
    fi
    if (( waited >= lock_wait )); then
      echo "install-deps: $file is still held after ${lock_wait} s; run this again once that install is done" >&2
      exit 1
    fi
    sleep 1
    waited=$((waited + 1))
  done
  if [ -n "$said" ]; then echo "install-deps: the package manager is free after ${waited} s; going on"; fi
}

export DEBIAN_FRONTEND=noninteractive
wait_for_package_locks
$SUDO apt-get -o DPkg::Lock::Timeout="$lock_wait" update -q
wait_for_package_locks
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_wait" install -y -q --no-install-recommends \
  "${missing[@]}"
