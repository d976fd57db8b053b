// Messages between the page and an engine worker. The first message the
// worker receives carries the compiled core; every later one is a call of
// core's door, answered by exactly one reply with the same id. Requests and
// answers are the wire text of the page's RecordWire for that worker with
// their attachments beside it: the worker hands them to its core as they
// are, so the page decodes every answer with the wire that encoded it.

import { type CoreAnswer, CoreError } from './core';

export interface EngineInit {
  readonly module: WebAssembly.Module;
}

/** One call of core's operation `name`: its request text and the typed arrays it names. */
export interface EngineRequest {
  readonly id: number;
  readonly name: string;
  readonly request: string;
  readonly buffers: readonly ArrayBufferView[];
}

/** A failure of the worker itself, not of the operation: core did not load, or it stopped. */
export interface EngineFailure {
  readonly message: string;
  readonly stage: string;
}

export type EngineReply =
  | { readonly id: number; readonly answer: CoreAnswer }
  | { readonly id: number; readonly failure: EngineFailure };

/** Stage of failures that belong to the worker rather than to core. */
export const WORKER_STAGE = 'worker';

export function failureOf(error: unknown): EngineFailure {
  if (error instanceof CoreError) return { message: error.message, stage: error.stage };
  return { message: error instanceof Error ? error.message : String(error), stage: WORKER_STAGE };
}

/** The side of a MessagePort, Worker or worker global scope that both ends use. */
export interface MessageEndpoint {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
}

/** The buffers behind typed arrays, once each, for a transfer list. */
export function transferList(arrays: readonly ArrayBufferView[]): ArrayBuffer[] {
  const buffers = new Set<ArrayBuffer>();
  for (const array of arrays) {
    if (array.buffer instanceof ArrayBuffer) buffers.add(array.buffer);
  }
  return [...buffers];
}
