#!/usr/bin/env bash
# Runs every benchmark program natively (build/native/core) and in
# WebAssembly under Node (build/wasm-bench), and the host's natively only
# (build/native/host, listed in its benches.txt), and prints one table:
# benchmark, native time, WebAssembly time, their ratio and the peak heap.
# Writes build/bench/results.json and build/bench/results.md (a Markdown
# table for docs/performance.md).
#
#   scripts/run-benchmarks.sh              all benchmarks, 0.5 s each
#   TSR_BENCH_FILTER=Union TSR_BENCH_MIN_TIME=2 scripts/run-benchmarks.sh
#                                          (TSR_BENCH_WARMUP: seconds of
#                                          warm-up a benchmark, default 1)
#   scripts/run-benchmarks.sh --check      one short run of each benchmark on
#                                          both sides; one "ok"/"not ok" line a
#                                          program and side (used by make test)
#   scripts/run-benchmarks.sh --build      only build the programs of both sides
#
# The native programs come from `make build` (build/native); the WebAssembly
# programs are built here, in the Emscripten tree of build-wasm.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build
native_dir=$build/native/core
wasm_dir=$build/wasm-bench
jobs=${TSR_BUILD_JOBS:-4}

mode=table
case "${1:-}" in
  --check) mode=check ;;
  --build) mode=build ;;
esac
if [ "$mode" = check ]; then
  min_time=${TSR_BENCH_CHECK_MIN_TIME:-0.001}
  filter=.
  out=$build/bench/check
else
  min_time=${TSR_BENCH_MIN_TIME:-0.5}
  filter=${TSR_BENCH_FILTER:-.}
  out=$build/bench
fi

if [ ! -f "$build/native/build.ninja" ]; then
  echo "run-benchmarks: no native build in build/native; run make build first" >&2
  exit 1
fi
cmake --build "$build/native" --parallel "$jobs" --target tessaryn_benches >/dev/null

source "$root/scripts/lib/emscripten.sh"
if [ ! -f "$build/wasm-build/build.ninja" ]; then
  emcmake cmake -S core -B "$build/wasm-build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake -DTSR_WASM_BENCH_DIR="$wasm_dir" "$build/wasm-build" >/dev/null
cmake --build "$build/wasm-build" --parallel "$jobs" --target tessaryn_benches >/dev/null
if [ "$mode" = build ]; then exit 0; fi

rm -rf "$out/native" "$out/wasm"
mkdir -p "$out/native" "$out/wasm"
flags=(--benchmark_format=json "--benchmark_min_time=$min_time" "--benchmark_filter=$filter")
# Table runs warm up first: a WebAssembly function runs as quickly compiled
# baseline code until the engine has optimised it, which a benchmark of one
# or two iterations would measure instead of the code itself.
if [ "$mode" = table ]; then flags+=("--benchmark_min_warmup_time=${TSR_BENCH_WARMUP:-1}"); fi
shopt -s nullglob
programs=("$native_dir"/tessaryn_*_bench)
if ((${#programs[@]} == 0)); then
  echo "run-benchmarks: no benchmark programs in $native_dir" >&2
  exit 1
fi
for program in "${programs[@]}"; do
  name=$(basename "$program")
  # One program at a time, native then WebAssembly, so that neither runs
  # beside the other.
  code=0
  "$program" "${flags[@]}" >"$out/native/$name.json" 2>"$out/native/$name.log" || code=$?
  echo "$code" >"$out/native/$name.exit"
  code=0
  node "$wasm_dir/$name.js" "${flags[@]}" >"$out/wasm/$name.json" 2>"$out/wasm/$name.log" || code=$?
  echo "$code" >"$out/wasm/$name.exit"
done
# The host has no WebAssembly build: its programs run natively alone.
host_list=$build/native/host/benches.txt
if [ -f "$host_list" ]; then
  while read -r name; do
    [ -n "$name" ] || continue
    code=0
    "$build/native/host/$name" "${flags[@]}" >"$out/native/$name.json" 2>"$out/native/$name.log" || code=$?
    echo "$code" >"$out/native/$name.exit"
  done <"$host_list"
fi

# Judges the exit codes and the reports, prints the table or the checks.
exec node scripts/lib/bench-report.mjs "$mode" "$out" "$min_time"
