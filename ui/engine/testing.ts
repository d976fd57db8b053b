// Helpers for Vitest under Node, where the Emscripten loader cannot fetch the
// module itself: the bytes are read from core's WebAssembly build.

import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

// A checked build of the module (scripts/run-sanitised.sh) names its folder.
const CORE_WASM = process.env.TSR_CORE_DIR
  ? pathToFileURL(`${path.resolve(process.env.TSR_CORE_DIR)}/tessaryn-core.wasm`)
  : new URL('../../build/wasm/tessaryn-core.wasm', import.meta.url);

export function readCoreWasm(): Uint8Array<ArrayBuffer> {
  try {
    return new Uint8Array(readFileSync(CORE_WASM));
  } catch (error) {
    throw new Error(
      `cannot read ${fileURLToPath(CORE_WASM)}; build core's WebAssembly module first (${String(error)})`,
    );
  }
}

let compiled: Promise<WebAssembly.Module> | undefined;

/** Compiled once per test file; each test still makes its own instances. */
export function compileCoreWasm(): Promise<WebAssembly.Module> {
  compiled ??= WebAssembly.compile(readCoreWasm());
  return compiled;
}
