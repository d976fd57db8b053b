# Tessaryn: `make run` starts the program, `make test` runs every suite.
# Both install what is missing first (scripts/install-deps.sh).
SHELL := /bin/bash
BUILD := $(CURDIR)/build
NATIVE := $(BUILD)/native

.PHONY: all deps wasm ui native build run test clean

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

clean:
	rm -rf $(BUILD) ui/dist
