# Tessaryn: `make run` starts the program, `make test` runs every suite,
# `make bench` prints the native and WebAssembly benchmark table, `make fuzz`
# runs the fuzz targets on their own (TSR_FUZZ_SECONDS each), `make sanitise`
# runs core's suites under the sanitizers and Emscripten's checks, in build
# folders of their own. All install what is missing first (scripts/install-deps.sh).
SHELL := /bin/bash
BUILD := $(CURDIR)/build
NATIVE := $(BUILD)/native

.PHONY: all deps wasm ui native build run test bench fuzz sanitise clean

all: build

deps:
	@scripts/install-deps.sh

wasm: deps
	@scripts/build-wasm.sh

ui: wasm
	@cd ui && npm run --silent build

native: ui
	@cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(NATIVE)

build: native

run: build
	$(NATIVE)/host/tessaryn

test: build
	@scripts/run-tests.sh

bench: build
	@scripts/run-benchmarks.sh

fuzz: deps
	@scripts/run-fuzzers.sh

sanitise: deps
	@scripts/run-sanitised.sh

clean:
	rm -rf $(BUILD) ui/dist ui/dist-test
