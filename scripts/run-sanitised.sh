#!/usr/bin/env bash
# Runs core under checks, each build in folders of its own so that the usual
# build (build/native, build/wasm, ui/dist) is left as it was. Prints one
# "ok"/"not ok" line a step; exits non-zero when any failed.
#
#   scripts/run-sanitised.sh [native] [wasm] [page]   (all three when none is named)
#
#   native  core and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
#           (build/sanitise, TSR_SANITISE=ON), the core suite through ctest
#   wasm    the WebAssembly module with Emscripten's -sASSERTIONS=2 -sSAFE_HEAP=1
#           -sSTACK_OVERFLOW_CHECK=2 (target tessaryn-core-checked of build/wasm-build,
#           copied to build/wasm-checked), the interface suite against it (TSR_CORE_DIR)
#   page    that module in a page build of its own (ui/dist-sanitise, TSR_UI_OUT)
#           and a test host embedding it (build/native-sanitise), the
#           end-to-end suite against them (TESSARYN_TEST_HOST), which prints every
#           error a page or worker logs as "page console error: …" (TSR_REPORT_PAGE_ERRORS)
#
# Logs go to build/sanitise-logs/. TSR_BUILD_JOBS (4) bounds the builds,
# TSR_TEST_JOBS (4) the tests run at once.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build
logs=$build/sanitise-logs
jobs=${TSR_BUILD_JOBS:-4}
test_jobs=${TSR_TEST_JOBS:-4}
mkdir -p "$logs"
status=0

step() {  # name log command...
  local name=$1 log=$2
  shift 2
  local start=$SECONDS
  if "$@" >"$log" 2>&1; then
    echo "ok $name ($((SECONDS - start)) s)"
  else
    tail -60 "$log"
    echo "not ok $name ($((SECONDS - start)) s, log ${log#"$root"/})"
    status=1
    return 1
  fi
}

build_native() {
  if [ ! -f "$build/sanitise/build.ninja" ]; then
    cmake -S core -B "$build/sanitise" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSR_SANITISE=ON || return 1
  fi
  cmake --build "$build/sanitise" --parallel "$jobs" --target tessaryn_core_tests tessaryn_bench_runner_tests
}

run_native() {
  # Leaks are the fuzz targets' business; a test's report of any other
  # fault ends it.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$build/sanitise" -j "$test_jobs" --output-on-failure --timeout 900
}

build_wasm() {
  # The checked module shares the objects of the usual one (scripts/build-wasm.sh
  # makes that tree): only its link differs.
  CMAKE_BUILD_PARALLEL_LEVEL=$jobs "$root/scripts/build-wasm.sh" || return 1
  # Its first link builds checked system libraries into the cache, EMCC_CORES at a time.
  export EM_CONFIG=$build/emscripten.cfg EM_CACHE=$build/emscripten-cache NODE_PATH=/usr/share/nodejs EMCC_CORES=$jobs
  cmake --build "$build/wasm-build" --parallel "$jobs" --target tessaryn-core-checked || return 1
  mkdir -p "$build/wasm-checked"
  cp "$build/wasm-build/checked/tessaryn-core.mjs" "$build/wasm-build/checked/tessaryn-core.wasm" "$build/wasm-checked/"
}

run_interface() {
  (cd ui && TSR_CORE_DIR=$build/wasm-checked npx vitest run --maxWorkers="$test_jobs")
}

build_page() {
  (cd ui && TSR_CORE_DIR=$build/wasm-checked TSR_UI_OUT=dist-sanitise npx vite build --logLevel warn) || return 1
  local tree=$build/native-sanitise
  if [ ! -f "$tree/build.ninja" ]; then
    cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSR_BUILD_CORE=OFF \
      -DTSR_UI_DIST="$root/ui/dist-sanitise" -DTSR_UI_TEST_DIST="$root/ui/dist-sanitise-test" || return 1
  fi
  cmake --build "$tree" --parallel "$jobs" --target tessaryn-test-host
}

run_page() {
  (cd ui && TSR_UI_OUT=dist-sanitise TESSARYN_TEST_HOST=$build/native-sanitise/host/tessaryn-test-host \
    TSR_REPORT_PAGE_ERRORS=1 npx vitest run --config vitest.e2e.config.ts)
}

steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(native wasm page)
for s in "${steps[@]}"; do
  case $s in
    native)
      step "building core with the sanitizers" "$logs/native-build.log" build_native &&
        step "core suite under the sanitizers" "$logs/native-tests.log" run_native ;;
    wasm)
      step "building the checked WebAssembly module" "$logs/wasm-build.log" build_wasm &&
        step "interface suite on the checked module" "$logs/interface.log" run_interface ;;
    page)
      { [ -f "$build/wasm-checked/tessaryn-core.wasm" ] ||
        step "building the checked WebAssembly module" "$logs/wasm-build.log" build_wasm; } &&
        step "building the checked page and test host" "$logs/page-build.log" build_page &&
        step "end-to-end suite on the checked page" "$logs/end-to-end.log" run_page ;;
    *) echo "not ok unknown step $s (native, wasm or page)"; status=1 ;;
  esac
done
exit $status
