#!/usr/bin/env bash
# Installs the Debian 12 packages Kivra needs to build, run and test.
# Usage: scripts/deps.sh run|test|package
#   package: what scripts/package.sh needs to build and check the .deb.
set -euo pipefail
what="${1:-run}"

run_pkgs=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6svg6
  libx11-dev libxtst-dev libxi-dev libxkbcommon-dev
  # the Wayland drivers: wayland-scanner and the client library, and Qt's
  # Wayland platform (Kivra is a native Wayland client there)
  libwayland-dev qt6-wayland
  fonts-ipafont-gothic
  # KWin's fake input protocol XML (platform/kwin)
  plasma-wayland-protocols
)
test_pkgs=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth openbox x11-utils xdotool xclip dbus-x11
  # the editors that the end-to-end suite drives (tests/e2e/editor_rows.h)
  mousepad gedit kwrite pluma vim-gtk3 emacs-gtk featherpad
  imagemagick time bc python3 strace procps
  # headless sway for the Wayland suites, its clipboard tools, and the
  # accessibility bus that tells where an editor's caret is
  sway wl-clipboard wayland-utils python3-pyatspi at-spi2-core util-linux
  # headless KWin and the Qt 5 editors as native Wayland clients (tests/kwin)
  kwin-wayland kate qtwayland5
  # the RemoteDesktop portal with KDE's backend, the keys of a Kivra that is
  # not the installed one on KWin (tests/kwin/kwin_portal_test.cpp)
  xdg-desktop-portal xdg-desktop-portal-kde
  # headless GNOME Shell with IBus, and the linter of its extension (tests/gnome)
  gnome-shell gnome-text-editor ibus eslint
  # the test's own clipboard window there (tests/support/gnome_clipboard_hand.py)
  python3-gi gir1.2-gtk-3.0
)
package_pkgs=(
  dpkg-dev fakeroot file lintian desktop-file-utils appstream
)

pkgs=("${run_pkgs[@]}")
[ "$what" = test ] && pkgs+=("${test_pkgs[@]}" "${package_pkgs[@]}")
[ "$what" = package ] && pkgs+=("${package_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
