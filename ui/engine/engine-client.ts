// The page's side of an engine worker: posts the page's compiled core to it
// and turns replies into settled promises.
//
//   const engine = startEngineWorker();
//   const polylines = await engine.request('flattenPath', { path, tolerance: 0.1 });

import { CoreError, compileCoreModule } from './core';
import {
  type EngineOp,
  type EngineOps,
  type EngineReply,
  type MessageEndpoint,
  WORKER_STAGE,
} from './engine-protocol';

export interface EngineWorker {
  /** Rejects with a CoreError when core reports an error or the worker is gone. */
  request<K extends EngineOp>(op: K, args: EngineOps[K]['args']): Promise<EngineOps[K]['result']>;
  /** Stops the worker; requests still open reject. */
  terminate(): void;
}

/** What connectEngine needs of a Worker; a MessagePort serves as well. */
export interface EngineWorkerEndpoint extends MessageEndpoint {
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
  addEventListener(type: 'error' | 'messageerror', listener: (event: Event) => void): void;
  terminate?(): void;
}

export function startEngineWorker(): EngineWorker {
  const worker = new Worker(new URL('./engine-worker.ts', import.meta.url), {
    type: 'module',
    name: 'tessaryn-engine',
  });
  return connectEngine(worker, compileCoreModule());
}

interface Pending {
  resolve(result: unknown): void;
  reject(error: CoreError): void;
}

export function connectEngine(
  endpoint: EngineWorkerEndpoint,
  module: Promise<WebAssembly.Module>,
): EngineWorker {
  const pending = new Map<number, Pending>();
  let nextId = 1;
  let failure: CoreError | undefined;

  function fail(error: CoreError): void {
    if (failure) return;
    failure = error;
    for (const request of pending.values()) request.reject(error);
    pending.clear();
  }

  const posted = module.then(
    (compiled) => {
      if (!failure) endpoint.postMessage({ module: compiled });
    },
    (error: unknown) => {
      fail(error instanceof CoreError ? error : new CoreError(String(error), 'load'));
    },
  );

  endpoint.addEventListener('message', (event) => {
    const reply = event.data as EngineReply;
    const request = pending.get(reply.id);
    if (!request) return;
    pending.delete(reply.id);
    if ('error' in reply) request.reject(new CoreError(reply.error.message, reply.error.stage));
    else request.resolve(reply.result);
  });
  // The worker's script failed to load or threw outside a request: no reply
  // would ever come, so everything open fails now.
  endpoint.addEventListener('error', (event) => {
    const detail = (event as Partial<ErrorEvent>).message;
    const message = typeof detail === 'string' && detail ? detail : 'the engine worker failed';
    fail(new CoreError(message, WORKER_STAGE));
    endpoint.terminate?.();
  });
  endpoint.addEventListener('messageerror', () => {
    fail(new CoreError('a reply of the engine worker could not be read', WORKER_STAGE));
  });

  return {
    request(op, args) {
      if (failure) return Promise.reject(failure);
      const id = nextId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve: resolve as (result: unknown) => void, reject });
        // Requests wait for the module to be posted, which keeps it the worker's first message.
        void posted.then(() => {
          if (pending.has(id)) endpoint.postMessage({ id, op, ...args });
        });
      });
    },
    terminate() {
      endpoint.terminate?.();
      fail(new CoreError('the engine worker was stopped', WORKER_STAGE));
    },
  };
}
