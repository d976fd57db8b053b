// Types of the Emscripten loader that core's WebAssembly build emits into
// build/wasm. Only ui/engine/core.ts imports it. The pattern form is needed
// because an ambient module cannot be named by a relative path.

declare module '*/build/wasm/tessaryn-core.mjs' {
  export interface CoreErrorValue {
    readonly message: string;
    readonly stage: string;
  }

  export type CoreFailure = { readonly ok: false; readonly error: CoreErrorValue };

  export type RawFlattenResult =
    | {
        readonly ok: true;
        /** One flag per polyline, 1 when closed. */
        readonly closed: Uint8Array;
        /** Number of points of each polyline. */
        readonly counts: Uint32Array;
        /** x0, y0, x1, y1, … of all polylines in order. */
        readonly coords: Float64Array;
      }
    | CoreFailure;

  export type RawPathKeyResult = { readonly ok: true; readonly key: string } | CoreFailure;

  /**
   * The model's operations: each takes the request {"args", "release"?} in
   * the record wire form of ui/engine/records.ts and answers the text
   * {"ok": true, "value"} or {"ok": false, "error": {message, stage,
   * objectIndex?, diagnostic?}}.
   */
  export type RecordOperation = (request: string) => string;

  export interface TessarynCoreModule {
    flattenPath(pathJson: string, tolerance: number): RawFlattenResult;
    pathKey(pathJson: string): RawPathKeyResult;
    coreVersion(): string;
    useUuidSource(kind: string): boolean;
    /** Any operation of core's tables by name, as a RecordOperation. */
    callOperation(name: string, request: string): string;
    readonly [operation: string]: unknown;
  }

  export interface TessarynCoreOptions {
    instantiateWasm?(
      imports: WebAssembly.Imports,
      receiveInstance: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void,
    ): WebAssembly.Exports | Record<string, never> | false;
    print?(text: string): void;
    printErr?(text: string): void;
  }

  const createTessarynCore: (options?: TessarynCoreOptions) => Promise<TessarynCoreModule>;
  export default createTessarynCore;
}
