#!/usr/bin/env bash
# Installs the Debian packages KOVALEN needs when they are missing: with
# apt-get when run as root, otherwise it names what is missing and stops.
# Usage: tools/deps.sh build|test|pictures (pictures: what the README's
# screenshot scripts in tools/ need beyond the test set)
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libncurses-dev libpng-dev libsixel-dev libgtest-dev libcerf-dev
  libcairo2-dev nlohmann-json3-dev fonts-dejavu-core libjs-three)
if [ "${1:-build}" = test ]; then
  packages+=(tmux libbenchmark-dev clang clang-format libclang-rt-14-dev valgrind python3)
  # The Debian package and its checks; the print test's private CUPS queue.
  packages+=(dpkg-dev lintian man-db groff-base file)
  packages+=(cups cups-bsd printer-driver-cups-pdf poppler-utils fonts-dejavu-core)
  # The batch program's SVG check; nec2c for its comparison with NEC-2 and
  # that of tests/validation, run as a black box.
  packages+=(librsvg2-bin nec2c)
  # The factorisation's benchmark against LAPACK's zgetrf in OpenBLAS.
  packages+=(libopenblas-dev)
  # xnec2c only for the example decks of its documentation, read by the deck tests.
  packages+=(xnec2c)
  # The 3-D view's page in a headless browser.
  packages+=(chromium)
fi
if [ "${1:-build}" = pictures ]; then
  # tools/make_screenshots.sh: the sixel plots in xterm under Xvfb.
  packages+=(xterm xvfb xdotool imagemagick x11-utils fonts-dejavu-core chromium python3)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "KOVALEN needs these Debian packages, which are not installed:" >&2
  echo "  ${missing[*]}" >&2
  echo "Install them (sudo apt-get install ${missing[*]}) or run this command as root." >&2
  exit 1
fi
echo "Installing ${missing[*]} ..."
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
