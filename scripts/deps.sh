#!/usr/bin/env bash
# Installs what qel needs to build, run and test, from Debian's packages. Idempotent: installs
# only what is missing, and says nothing when everything is there already.
#   scripts/deps.sh --check    installs nothing: exits 0 when nothing is missing, 1 otherwise
set -euo pipefail
check_only=false
[ "${1:-}" = --check ] && check_only=true

packages=(
  # build
  build-essential cmake pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libgdk-pixbuf-2.0-dev
  libicu-dev libbrotli-dev nlohmann-json3-dev
  binutils-mingw-w64-x86-64
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth x11-utils xdotool xclip imagemagick openssl util-linux iproute2 glib-networking weston libweston-10-dev
  ca-certificates brotli
  bubblewrap xdg-dbus-proxy dbus-daemon at-spi2-core xdg-desktop-portal xdg-desktop-portal-gtk  # the web process's sandbox; the e2e world's session bus and desktop portal
  hunspell-fr hunspell-en-us  # dictionaries for the spell-checking tests (the .deb recommends them)
  libatspi2.0-dev  # the e2e tests read and press widgets through the accessibility bus
  # icons and packaging
  librsvg2-bin icoutils icnsutils desktop-file-utils rpm dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
$check_only && exit 1

if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/deps.sh: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
