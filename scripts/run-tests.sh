#!/usr/bin/env bash
# Runs every suite against the build, prints one summary line per suite and a
# last line with the totals. Exits non-zero when any suite failed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
native=$root/build/native
reports=$root/build/test-reports
rm -rf "$reports" && mkdir -p "$reports"
jobs=$(nproc)

total_pass=0
total_fail=0
summaries=()
status=0

record() {  # suite passed failed
  summaries+=("$1: $2 passed, $3 failed")
  total_pass=$((total_pass + $2))
  total_fail=$((total_fail + $3))
  if [ "$3" -ne 0 ]; then status=1; fi
}

run_ctest() {  # suite regex
  local log=$reports/$1.log
  ctest --test-dir "$native" -R "$2" -j "$jobs" --output-on-failure --timeout 600 >"$log" 2>&1
  local code=$?
  local line
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$line" ]; then
    cat "$log"
    record "$1" 0 1
    return
  fi
  local failed total
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  if [ "$failed" -ne 0 ] || [ "$code" -ne 0 ]; then cat "$log"; fi
  [ "$code" -ne 0 ] && [ "$failed" -eq 0 ] && failed=1
  record "$1" $((total - failed)) "$failed"
}

run_vitest() {  # suite config
  local json=$reports/$1.json log=$reports/$1.log
  (cd ui && npx vitest run --config "$2" --reporter=default --reporter=json --outputFile.json="$json") >"$log" 2>&1
  local code=$?
  if [ ! -f "$json" ]; then
    cat "$log"
    record "$1" 0 1
    return
  fi
  local counts
  counts=$(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests, r.numFailedTests + (r.numTotalTestSuites && r.success===false && r.numFailedTests===0 ? 1 : 0))' "$json")
  read -r passed failed <<<"$counts"
  if [ "$failed" -ne 0 ] || [ "$code" -ne 0 ]; then cat "$log"; fi
  [ "$code" -ne 0 ] && [ "$failed" -eq 0 ] && failed=1
  record "$1" "$passed" "$failed"
}

run_ctest core '^core\.'
run_ctest host '^host\.'
run_vitest interface vitest.config.ts
run_vitest end-to-end vitest.e2e.config.ts

# A script that prints one "ok"/"not ok" line a check and exits non-zero on
# a failure; a failure without any "not ok" line counts as one.
run_checks() {  # suite command...
  local suite=$1 log=$reports/$1.log
  shift
  if "$@" >"$log" 2>&1; then
    record "$suite" "$(grep -c '^ok ' "$log")" "$(grep -c '^not ok ' "$log")"
  else
    cat "$log"
    local fails
    fails=$(grep -c '^not ok ' "$log")
    record "$suite" "$(grep -c '^ok ' "$log")" $((fails > 0 ? fails : 1))
  fi
}

run_checks window scripts/window-smoke.sh
run_checks second-launch scripts/second-launch-smoke.sh
run_checks recovery scripts/recovery-smoke.sh
# Every benchmark program, native and WebAssembly, runs each benchmark once
# briefly; the figures themselves come from `make bench`.
run_checks benchmarks scripts/run-benchmarks.sh --check
# Each fuzz target for TSR_FUZZ_SECONDS (20 s), four at a time.
run_checks fuzz scripts/run-fuzzers.sh

for line in "${summaries[@]}"; do echo "$line"; done
echo "$total_pass passed, $total_fail failed"
exit $status
