#!/usr/bin/env bash
# Runs core under checks, each build in folders of its own so that the usual
# build (build/native, build/wasm, ui/dist) is left as it was. Prints one
# "ok"/"not ok" line a step; exits non-zero when any failed.
#
#   scripts/run-sanitised.sh [native] [wasm] [page] [wasm-asan] [page-asan]
#                                                     (the first three when none is named)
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
#   wasm-asan, page-asan
#           the same two steps on the module under AddressSanitizer, whose objects are
#           compiled apart (build/wasm-asan-build, TSR_WASM_ASAN=ON, target
#           tessaryn-core-asan, copied to build/wasm-asan), its page in ui/dist-asan and
#           its test host in build/native-asan; a report reads "AddressSanitizer: …"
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

build_wasm_asan() {
  local tree=$build/wasm-asan-build
  CMAKE_BUILD_PARALLEL_LEVEL=$jobs "$root/scripts/build-wasm.sh" || return 1
  # Its first link builds the instrumented system libraries into the cache.
  export EM_CONFIG=$build/emscripten.cfg EM_CACHE=$build/emscripten-cache NODE_PATH=/usr/share/nodejs EMCC_CORES=$jobs
  if [ ! -f "$tree/build.ninja" ]; then
    emcmake cmake -S core -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSR_WASM_ASAN=ON || return 1
  fi
  cmake --build "$tree" --parallel "$jobs" --target tessaryn-core-asan || return 1
  mkdir -p "$build/wasm-asan"
  cp "$tree/asan/tessaryn-core.mjs" "$tree/asan/tessaryn-core.wasm" "$build/wasm-asan/"
}

run_interface() {  # module folder
  (cd ui && TSR_CORE_DIR=$1 npx vitest run --maxWorkers="$test_jobs")
}

build_page() {  # module folder, page folder (under ui/), test host tree
  local module=$1 page=$2 tree=$3
  (cd ui && TSR_CORE_DIR=$module TSR_UI_OUT=$page npx vite build --logLevel warn) || return 1
  if [ ! -f "$tree/build.ninja" ]; then
    cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSR_BUILD_CORE=OFF \
      -DTSR_UI_DIST="$root/ui/$page" -DTSR_UI_TEST_DIST="$root/ui/$page-test" || return 1
  fi
  cmake --build "$tree" --parallel "$jobs" --target tessaryn-test-host
}

run_page() {  # page folder (under ui/), test host tree
  (cd ui && TSR_UI_OUT=$1 TESSARYN_TEST_HOST=$2/host/tessaryn-test-host \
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
        step "interface suite on the checked module" "$logs/interface.log" run_interface "$build/wasm-checked" ;;
    page)
      { [ -f "$build/wasm-checked/tessaryn-core.wasm" ] ||
        step "building the checked WebAssembly module" "$logs/wasm-build.log" build_wasm; } &&
        step "building the checked page and test host" "$logs/page-build.log" \
          build_page "$build/wasm-checked" dist-sanitise "$build/native-sanitise" &&
        step "end-to-end suite on the checked page" "$logs/end-to-end.log" \
          run_page dist-sanitise "$build/native-sanitise" ;;
    wasm-asan)
      step "building the WebAssembly module under AddressSanitizer" "$logs/wasm-asan-build.log" build_wasm_asan &&
        step "interface suite on the AddressSanitizer module" "$logs/interface-asan.log" \
          run_interface "$build/wasm-asan" ;;
    page-asan)
      { [ -f "$build/wasm-asan/tessaryn-core.wasm" ] ||
        step "building the WebAssembly module under AddressSanitizer" "$logs/wasm-asan-build.log" build_wasm_asan; } &&
        step "building the AddressSanitizer page and test host" "$logs/page-asan-build.log" \
          build_page "$build/wasm-asan" dist-asan "$build/native-asan" &&
        step "end-to-end suite on the AddressSanitizer page" "$logs/end-to-end-asan.log" \
          run_page dist-asan "$build/native-asan" ;;
    *) echo "not ok unknown step $s (native, wasm, page, wasm-asan or page-asan)"; status=1 ;;
  esac
done
exit $status
