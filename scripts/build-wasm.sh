#!/usr/bin/env bash
# Builds core as the WebAssembly module and leaves the module and its loader
# in build/wasm/ (tessaryn-core.wasm, tessaryn-core.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build
mkdir -p "$build/wasm"

# Debian's Emscripten ships a frozen cache; ours lives inside the build folder
# so its first run can build the system libraries there.
config=$build/emscripten.cfg
grep -v '^FROZEN_CACHE' /usr/share/emscripten/.emscripten > "$config.new"
cmp -s "$config.new" "$config" 2>/dev/null && rm "$config.new" || mv "$config.new" "$config"
export EM_CONFIG=$config EM_CACHE=$build/emscripten-cache NODE_PATH=/usr/share/nodejs

if [ ! -f "$build/wasm-build/build.ninja" ]; then
  emcmake cmake -S core -B "$build/wasm-build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build/wasm-build"

# Copy only what changed, so the interface build sees unchanged inputs.
for f in tessaryn-core.mjs tessaryn-core.wasm; do
  cmp -s "$build/wasm-build/$f" "$build/wasm/$f" || cp "$build/wasm-build/$f" "$build/wasm/$f"
done
