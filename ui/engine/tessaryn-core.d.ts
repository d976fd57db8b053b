// Types of the Emscripten loader that core's WebAssembly build emits into
// build/wasm. Only ui/engine/core.ts imports it. The pattern form is needed
// because an ambient module cannot be named by a relative path.

declare module '*/build/wasm/tessaryn-core.mjs' {
  /** The typed arrays a call carries beside its text (Uint8ClampedArray passes as Uint8Array). */
  export type CoreBuffer = Uint8Array | Uint32Array | Float64Array;

  /**
   * What `call` answers. `value` is the answer in the record wire form of
   * ui/engine/records.ts, as JSON text; `error` the JSON text of
   * {message, stage, objectIndex?, diagnostic?}. The buffers are copies
   * out of the module's memory, the answer's attachments by index.
   */
  export type CoreAnswer =
    | { readonly ok: true; readonly value: string; readonly buffers: CoreBuffer[] }
    | { readonly ok: false; readonly error: string; readonly buffers: CoreBuffer[] };

  export interface TessarynCoreModule {
    /**
     * Runs the operation `name` of core's tables. `request` is
     * {"args": [...], "release": [...]?} in wire form; `buffers` are the
     * typed arrays it names by index. Never throws for a failure of the
     * operation; a trap of the module throws.
     */
    call(name: string, request: string, buffers: readonly ArrayBufferView[]): CoreAnswer;
    coreVersion(): string;
    /** The module's memory as bytes; its buffer is replaced whenever the memory grows. */
    readonly HEAP8?: Int8Array;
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
