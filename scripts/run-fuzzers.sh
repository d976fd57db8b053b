#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (RelWithDebInfo) and runs each for a bounded
# time, several at once: core's in build/fuzz (core configured alone), the
# host's readers of outside files in build/fuzz-host (the top level with
# only those). Prints one "ok"/"not ok" line a target; exits non-zero when
# any target crashed, leaked, hung, hit a sanitizer report or did not build.
#
#   scripts/run-fuzzers.sh                     every target, 20 s each
#   TSR_FUZZ_SECONDS=300 scripts/run-fuzzers.sh boolean   one target, longer
#   scripts/run-fuzzers.sh --build             only build the targets
#
# Target tessaryn_<name>_fuzz (from core/fuzz/<name>_fuzz.cpp, or
# host/fuzz/<name>_fuzz.cpp) starts from the seeds in core/fuzz/corpus/<name>/
# (host/fuzz/corpus/<name>/) when that folder exists and keeps what it finds
# in build/fuzz/corpus/<name>/, which later runs start from. An input that
# fails is kept as build/fuzz/artifacts/<name>-crash-<hash> (or -leak-,
# -timeout-, -oom-); replay it with
#   build/fuzz/tessaryn_<name>_fuzz build/fuzz/artifacts/<name>-crash-<hash>
# (build/fuzz-host/tessaryn_<name>_fuzz for the host's) and turn it into a
# fixture once fixed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/fuzz
seconds=${TSR_FUZZ_SECONDS:-20}
parallel=${TSR_FUZZ_JOBS:-4}
# A single input slower than this counts as a hang; readers bound their work.
input_limit=${TSR_FUZZ_INPUT_SECONDS:-25}
jobs=${TSR_BUILD_JOBS:-4}
logs=$build/logs
mkdir -p "$build" "$logs" "$build/artifacts" "$build/corpus"

# One fuzz tree: configure (once) and build its targets; records where each
# program and its seeds are.
declare -A program_of seeds_of
build_tree() {  # tree source seeds-root configure-flags...
  local tree=$1 source=$2 seed_root=$3
  shift 3
  if [ ! -f "$tree/build.ninja" ]; then
    if ! cmake -S "$source" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTSR_FUZZ=ON "$@" \
        >"$logs/configure-$(basename "$tree").log" 2>&1; then
      cat "$logs/configure-$(basename "$tree").log"
      echo "not ok configuring the fuzz build in ${tree#"$root"/}"
      exit 1
    fi
  fi
  if ! cmake --build "$tree" --parallel "$jobs" --target tessaryn_fuzzers >"$logs/build-$(basename "$tree").log" 2>&1; then
    grep -E 'error|FAILED' "$logs/build-$(basename "$tree").log" | head -40
    echo "not ok building the fuzz targets in ${tree#"$root"/}"
    exit 1
  fi
  local target name
  while read -r target; do
    [ -n "$target" ] || continue
    name=${target#tessaryn_}
    name=${name%_fuzz}
    program_of[$name]=$tree/$target
    seeds_of[$name]=$seed_root/$name
  done <"$tree/fuzzers.txt"
}
build_tree "$build" core "$root/core/fuzz/corpus"
build_tree "$root/build/fuzz-host" . "$root/host/fuzz/corpus" -DTSR_BUILD_CORE=OFF
if [ "${1:-}" = "--build" ]; then exit 0; fi

targets=()
for name in $(printf '%s\n' "${!program_of[@]}" | sort); do
  if (($# == 0)) || [[ " $* " == *" $name "* ]]; then targets+=("$name"); fi
done
if ((${#targets[@]} == 0)); then
  echo "not ok no fuzz target selected"
  exit 1
fi

# Undefined behaviour stops the run (the build also makes it unrecoverable);
# leaks are found at the end of every input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:symbolize=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

fuzz() {  # name
  local name=$1 corpus=$build/corpus/$1 seeds=${seeds_of[$1]}
  mkdir -p "$corpus"
  local dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  "${program_of[$name]}" -max_total_time="$seconds" -timeout="$input_limit" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" "${dirs[@]}" >"$logs/$name.log" 2>&1
  echo $? >"$logs/$name.exit"
}

running=0
for name in "${targets[@]}"; do
  rm -f "$logs/$name.exit"
  fuzz "$name" &
  running=$((running + 1))
  if ((running >= parallel)); then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
for name in "${targets[@]}"; do
  log=$logs/$name.log
  code=$(cat "$logs/$name.exit" 2>/dev/null || echo missing)
  report=$(grep -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|==[0-9]+== ?ERROR' "$log")
  if [ "$code" = 0 ] && [ -z "$report" ]; then
    runs=$(grep -m1 -oE 'stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$')
    echo "ok $name (${runs:-?} inputs in ${seconds} s, corpus $(find "$build/corpus/$name" -type f | wc -l) files)"
  else
    failed=$((failed + 1))
    kept=$(grep -m1 -oE 'Test unit written to [^ ]+' "$log" | sed 's/Test unit written to //')
    echo "not ok $name (exit $code): ${report:-see $log}${kept:+; input kept in ${kept#"$root"/}}"
    grep -A25 -m1 -E 'ERROR: |runtime error:' "$log" | sed 's/^/    /'
  fi
done
exit $((failed > 0))
