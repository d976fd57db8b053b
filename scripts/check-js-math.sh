#!/usr/bin/env bash
# Checks that core's transcendental functions (core/common/js_math.h) give
# the same bits natively and in WebAssembly, and the same bits as the C
# library the WebAssembly module used before them: the sweep of
# core/tests/js_math_sweep.cpp is built three times (ours natively, ours with
# Emscripten, Emscripten's libc) and the answers compared byte for byte.
#
#   scripts/check-js-math.sh [cases per set]      (default 1000000)
#   TSR_JS_MATH_NODE=1 scripts/check-js-math.sh   also reports how Node's Math differs
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build
work=$build/js-math
cases=${1:-1000000}
source scripts/lib/emscripten.sh

sources=(core/tests/js_math_sweep.cpp core/common/js_math_trig.cpp core/common/js_math_inverse.cpp
  core/common/js_math_exp.cpp core/common/internal/js_math_rem_pio2.cpp core/common/internal/js_math_tables.cpp)
flags=(-std=c++20 -O2 -ffp-contract=off -fno-fast-math -Icore)
node_flags=(-sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)

rm -rf "$work"
mkdir -p "$work/native" "$work/wasm" "$work/libc"
g++ "${flags[@]}" "${sources[@]}" -o "$work/sweep-native"
em++ "${flags[@]}" "${sources[@]}" "${node_flags[@]}" -o "$work/sweep-wasm.js"
em++ "${flags[@]}" -DTSR_SWEEP_LIBC "${sources[@]}" "${node_flags[@]}" -o "$work/sweep-libc.js"

"$work/sweep-native" "$work/native" "$cases"
node "$work/sweep-wasm.js" "$work/wasm" "$cases"
node "$work/sweep-libc.js" "$work/libc" "$cases"

failed=0
for table in "$work"/libc/*.bin; do
  name=$(basename "$table")
  node scripts/lib/js-math-compare.mjs "$table" "$work/native/$name" || failed=1
  node scripts/lib/js-math-compare.mjs "$table" "$work/wasm/$name" || failed=1
  if [ -n "${TSR_JS_MATH_NODE:-}" ]; then
    node scripts/lib/js-math-compare.mjs --node "${name%.bin}" "$table"
  fi
done
rm -rf "$work"/native "$work"/wasm "$work"/libc
exit $failed
