#!/usr/bin/env bash
# Installs the Debian packages the game needs to build and run, plus those
# building its own package needs with --package, and those the test suite
# needs with --tests (which includes --package). Quick when all are present.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfontconfig-dev fonts-ipafont-gothic zlib1g-dev libcli11-dev libx11-dev libxrandr-dev nettle-dev
  # pyoko-exchange: HTTP (Beast, header-only), JSON and its two stores.
  libboost-dev nlohmann-json3-dev libsqlite3-dev libpqxx-dev
  # pyoko --exchange: the game's HTTP client.
  libcurl4-openssl-dev
)
# The Debian package: cpack's dependency list needs dpkg-shlibdeps, the
# manual pages scdoc.
if [[ "${1:-}" == "--package" || "${1:-}" == "--tests" ]]; then
  packages+=(dpkg-dev scdoc)
fi
# libclang-rt-dev: the runtime (libFuzzer, the sanitizers) that matches
# whichever version Debian's unversioned clang is.
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(libgtest-dev xvfb xdotool imagemagick x11-utils python3-pil clang libclang-rt-dev
    openbox clang-format clang-tidy)
  # Desktops that change under the game: a real Xorg on the dummy driver that
  # xrandr resizes, old and new window managers, a Wayland compositor (sway on
  # its headless backend, with XWayland, grim for screenshots and wtype for
  # a keyboard).
  packages+=(xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils twm icewm
    sway xwayland grim wtype weston)
  # The exchange's API tests start a PostgreSQL server of their own; its
  # benchmarks (bench/exchange_*.sh) load it with wrk.
  packages+=(postgresql wrk)
  # scripts/test-busy.sh: the load beside the tests.
  packages+=(stress-ng)
  # The distribution's checks of the package.
  packages+=(file lintian appstream desktop-file-utils groff-base)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
