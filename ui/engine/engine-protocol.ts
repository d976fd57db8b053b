// Messages between the page and an engine worker. The first message the
// worker receives carries the compiled core; every later one is a request,
// answered by exactly one reply with the same id.

import type { Path, Polyline } from '../model/path';
import { CoreError } from './core';

export interface EngineOps {
  flattenPath: { args: { readonly path: Path; readonly tolerance: number }; result: Polyline[] };
  pathKey: { args: { readonly path: Path }; result: string };
  coreVersion: { args: Record<string, never>; result: string };
}

export type EngineOp = keyof EngineOps;

export interface EngineInit {
  readonly module: WebAssembly.Module;
}

export type EngineRequest = {
  [K in EngineOp]: { readonly id: number; readonly op: K } & EngineOps[K]['args'];
}[EngineOp];

export interface EngineErrorInfo {
  readonly message: string;
  readonly stage: string;
}

export type EngineReply =
  | { readonly id: number; readonly result: unknown }
  | { readonly id: number; readonly error: EngineErrorInfo };

/** Stage of failures that belong to the worker rather than to core. */
export const WORKER_STAGE = 'worker';

export function errorInfo(error: unknown): EngineErrorInfo {
  if (error instanceof CoreError) return { message: error.message, stage: error.stage };
  return { message: error instanceof Error ? error.message : String(error), stage: WORKER_STAGE };
}

/** The side of a MessagePort, Worker or worker global scope that both ends use. */
export interface MessageEndpoint {
  postMessage(message: unknown): void;
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
}
