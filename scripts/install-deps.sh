#!/usr/bin/env bash
# Installs every Debian and npm package the project needs, and only what is
# missing. Runs as root or through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

DEBIAN_PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # core: tests, benchmarks, header-only libraries, WebAssembly
  googletest libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libfmt-dev libboost-dev emscripten
  # core: fuzz targets (libFuzzer with the address and undefined-behaviour sanitizers)
  clang-14 libclang-rt-14-dev
  # host
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev libssl-dev libasio-dev libcurl4-openssl-dev
  libavahi-client-dev libfontconfig-dev fonts-dejavu-core
  # interface build and end-to-end tests
  nodejs chromium
  # the real window under a virtual display, and its screenshot
  xvfb xauth imagemagick
)

missing=()
for pkg in "${DEBIAN_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done

# npm ships inside some builds of nodejs; Debian's own nodejs needs the npm package.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  SUDO=()
  if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
  "${SUDO[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# npm packages of the interface, pinned by its lock file; reinstalled only when
# the lock file changed since the last install.
stamp=ui/node_modules/.install-stamp
if [ ! -f "$stamp" ] || ! cmp -s ui/package-lock.json "$stamp"; then
  echo "install-deps: installing the interface's npm packages"
  (cd ui && npm ci --no-audit --no-fund)
  cp ui/package-lock.json "$stamp"
fi
