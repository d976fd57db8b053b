// What each part's operations get from the facade in core.ts: the call of a
// named operation over the record wire, and the raw module for exports of
// their own (bulk bytes and typed arrays). Only the files in this folder
// and core.ts see the raw module.

import type { TessarynCoreModule } from '../../../build/wasm/tessaryn-core.mjs';

export interface CoreBridge {
  /**
   * Calls an operation of core's tables by name. Arguments and answer cross
   * in the record wire form; a failure throws Error (a validator's message),
   * CalculationError (with its diagnostic) or CoreError.
   */
  callRecords(name: string, args: readonly unknown[]): unknown;
  /** The loaded module; call it only inside guard. */
  readonly raw: TessarynCoreModule;
  /** Runs body against the module; a trap stops this core instance for good. */
  guard<T>(body: () => T): T;
}
