#!/usr/bin/env bash
# Runs every suite against the build, prints one summary line per suite (with
# its time) and a last line with the totals. Exits non-zero when any suite
# failed.
#
# The build trees only the last suites need (the WebAssembly benchmark
# programs, the two fuzz trees) are built in the background, side by side at
# a lower priority, while the first suites run, and the smoke tests of the real window
# run beside the benchmark check: each uses a display and folders of its own.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
native=$root/build/native
reports=$root/build/test-reports
rm -rf "$reports" && mkdir -p "$reports"
jobs=$(nproc)
started=$SECONDS

# Each suite leaves "passed failed seconds" in $reports/<suite>.result, so that
# suites run in the background count like the others.
record() {  # suite passed failed seconds
  echo "$2 $3 $4" >"$reports/$1.result"
}

run_ctest() {  # suite regex
  local log=$reports/$1.log start=$SECONDS
  ctest --test-dir "$native" -R "$2" -j "$jobs" --output-on-failure --timeout 600 >"$log" 2>&1
  local code=$?
  local line
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$line" ]; then
    cat "$log"
    record "$1" 0 1 $((SECONDS - start))
    return
  fi
  local failed total
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  if [ "$failed" -ne 0 ] || [ "$code" -ne 0 ]; then cat "$log"; fi
  [ "$code" -ne 0 ] && [ "$failed" -eq 0 ] && failed=1
  record "$1" $((total - failed)) "$failed" $((SECONDS - start))
}

run_vitest() {  # suite config
  local json=$reports/$1.json log=$reports/$1.log start=$SECONDS
  (cd ui && npx vitest run --config "$2" --reporter=default --reporter=json --outputFile.json="$json") >"$log" 2>&1
  local code=$?
  if [ ! -f "$json" ]; then
    cat "$log"
    record "$1" 0 1 $((SECONDS - start))
    return
  fi
  local counts
  counts=$(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests, r.numFailedTests + (r.numTotalTestSuites && r.success===false && r.numFailedTests===0 ? 1 : 0))' "$json")
  read -r passed failed <<<"$counts"
  if [ "$failed" -ne 0 ] || [ "$code" -ne 0 ]; then cat "$log"; fi
  [ "$code" -ne 0 ] && [ "$failed" -eq 0 ] && failed=1
  record "$1" "$passed" "$failed" $((SECONDS - start))
}

# A script that prints one "ok"/"not ok" line a check and exits non-zero on
# a failure; a failure without any "not ok" line counts as one.
run_checks() {  # suite command...
  local suite=$1 log=$reports/$1.log start=$SECONDS
  shift
  if "$@" >"$log" 2>&1; then
    record "$suite" "$(grep -c '^ok ' "$log")" "$(grep -c '^not ok ' "$log")" $((SECONDS - start))
  else
    cat "$log"
    local fails
    fails=$(grep -c '^not ok ' "$log")
    record "$suite" "$(grep -c '^ok ' "$log")" $((fails > 0 ? fails : 1)) $((SECONDS - start))
  fi
}

# The later suites' trees, the benchmark programs and the two fuzz trees, each
# built beside the other at a lower priority but as wide as the machine, so
# that they take what the suites leave idle (the fuzz trees take longest).
# Their own scripts build again before running, which then finds nothing to
# do, and report a build failure.
prebuilt=$reports/prebuild
(
  TSR_BUILD_JOBS=$jobs nice -n 10 scripts/run-benchmarks.sh --build
  touch "$prebuilt.benchmarks"
) >"$prebuilt-benchmarks.log" 2>&1 &
bench_build_pid=$!
TSR_BUILD_JOBS=$jobs nice -n 10 scripts/run-fuzzers.sh --build >"$prebuilt-fuzz.log" 2>&1 &
fuzz_build_pid=$!

run_ctest core '^core\.'
run_ctest host '^host\.'
run_vitest interface vitest.config.ts
run_vitest end-to-end vitest.e2e.config.ts

side=()
run_checks window scripts/window-smoke.sh &
side+=($!)
run_checks second-launch scripts/second-launch-smoke.sh &
side+=($!)
run_checks recovery scripts/recovery-smoke.sh &
side+=($!)
# Every benchmark program, native and WebAssembly, runs each benchmark once
# briefly; the figures themselves come from `make bench`.
(
  # A subshell cannot wait for its parent's job: it watches for the mark.
  while [ ! -e "$prebuilt.benchmarks" ] && kill -0 "$bench_build_pid" 2>/dev/null; do sleep 1; done
  run_checks benchmarks scripts/run-benchmarks.sh --check
) &
side+=($!)
wait "${side[@]}" "$fuzz_build_pid"
# Each fuzz target for TSR_FUZZ_SECONDS (20 s), four at a time.
run_checks fuzz scripts/run-fuzzers.sh

total_pass=0
total_fail=0
status=0
for suite in core host interface end-to-end window second-launch recovery benchmarks fuzz; do
  if [ -f "$reports/$suite.result" ]; then
    read -r passed failed seconds <"$reports/$suite.result"
  else
    passed=0 failed=1 seconds=?
  fi
  echo "$suite: $passed passed, $failed failed ($seconds s)"
  total_pass=$((total_pass + passed))
  total_fail=$((total_fail + failed))
  if [ "$failed" -ne 0 ]; then status=1; fi
done
echo "$total_pass passed, $total_fail failed ($((SECONDS - started)) s)"
exit $status
