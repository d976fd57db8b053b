# Sourced by the scripts that build with Emscripten outside build-wasm.sh:
# the same configuration and cache inside the build folder (Debian's
# Emscripten ships a frozen cache; ours can build system libraries there).
# Expects $build.
config=$build/emscripten.cfg
mkdir -p "$build"
grep -v '^FROZEN_CACHE' /usr/share/emscripten/.emscripten > "$config.new"
cmp -s "$config.new" "$config" 2>/dev/null && rm "$config.new" || mv "$config.new" "$config"
export EM_CONFIG=$config EM_CACHE=$build/emscripten-cache NODE_PATH=/usr/share/nodejs
