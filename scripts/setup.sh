#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and CI need, and only those that are missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ g++-multilib clang pkg-config
  libsdl2-dev libx11-dev libxtst-dev libgl1-mesa-dri libpng-dev libenet-dev libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev
  xvfb xauth xdotool imagemagick desktop-file-utils
  emscripten chromium nodejs
  libboost-dev libhiredis-dev redis-server nftables conntrack dpkg-dev
)
# scripts/setup.sh windows: also what the Windows build and its tests need (MinGW-w64, Wine);
# nobody else installs them.
if [ "${1:-}" = windows ]; then
  packages+=(mingw-w64 g++-mingw-w64-x86-64-posix wine wine64)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
# The machine's own node may come with npm; Debian's node has it in a package of its own.
command -v npm >/dev/null 2>&1 || missing+=(npm)

# The browser tests' node packages, pinned by web/package-lock.json, when they are not there yet
# or the lock file has changed since. Chromium is Debian's: puppeteer downloads no browser.
install_web_packages() {
  local web
  web="$(dirname "$0")/../web"
  if [ ! -f "$web/node_modules/.package-lock.json" ] || [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
    echo "setup: installing the browser tests' node packages"
    (cd "$web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  install_web_packages
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run_as_root=()
elif command -v sudo >/dev/null 2>&1; then
  run_as_root=(sudo)
else
  echo "setup: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run_as_root[@]}" apt-get update -qq
"${run_as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
install_web_packages
