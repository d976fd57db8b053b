// The page's side of an engine worker: posts the page's compiled core to it,
// then runs any operation of core there by name, answering as the page's
// own Core would.
//
//   const engine = startEngineWorker();
//   const plan = await engine.call('compileProjectPlan', project);
//
// Each connection keeps the RecordWire that mirrors its worker's record
// table: records cross once under their numbers and come back as the very
// objects the page sent, and the numbers the page lets go reach that table
// with the next request. A worker started again has an empty table, and its
// connection a new, empty wire.

import {
  CORE_OPERATIONS,
  type CoreAnswer,
  CoreError,
  type CoreOperationName,
  type CoreOperations,
  compileCoreModule,
  encodeOperation,
  resultOf,
} from './core';
import {
  type EngineReply,
  type EngineRequest,
  type MessageEndpoint,
  WORKER_STAGE,
  transferList,
} from './engine-protocol';
import { type Operation, bindOperations } from './operations/bridge';
import { RecordWire } from './records';

export interface EngineWorker {
  /**
   * Runs the Core method `name` in the worker. Resolves with what the
   * page's Core would answer; rejects with the same error classes
   * (CalculationError with its diagnostic, plain Error, CoreError), or with
   * a CoreError of stage "worker" or "load" when the worker is gone.
   */
  call<K extends CoreOperationName>(
    name: K,
    ...args: Parameters<CoreOperations[K]>
  ): Promise<ReturnType<CoreOperations[K]>>;
  /** Stops the worker; calls still open reject. */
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
  answer(answer: CoreAnswer): void;
  reject(error: CoreError): void;
}

export function connectEngine(
  endpoint: EngineWorkerEndpoint,
  module: Promise<WebAssembly.Module>,
): EngineWorker {
  const wire = new RecordWire();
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

  function run(name: string, operation: Operation, args: readonly unknown[]): Promise<unknown> {
    if (failure) return Promise.reject(failure);
    // Encoded now, in call order: the wire's numbers are this worker's
    // table as it will be once the requests before this one have run.
    let request: ReturnType<typeof encodeOperation>;
    try {
      request = encodeOperation(wire, operation, args);
    } catch (error) {
      return Promise.reject(error);
    }
    const id = nextId++;
    return new Promise((resolve, reject) => {
      pending.set(id, {
        answer: (answer) => {
          try {
            resolve(resultOf(answer, request, wire, operation));
          } catch (error) {
            reject(error);
          }
        },
        reject,
      });
      // Requests wait for the module to be posted, which keeps it the worker's first message.
      void posted.then(() => {
        if (!pending.has(id)) return;
        const message: EngineRequest = { id, name: operation.core ?? name, request: request.text, buffers: request.buffers };
        endpoint.postMessage(message, operation.attachments === 'moved' ? transferList(request.buffers) : []);
      });
    });
  }

  endpoint.addEventListener('message', (event) => {
    const reply = event.data as EngineReply;
    const request = pending.get(reply.id);
    if (!request) return;
    pending.delete(reply.id);
    if ('failure' in reply) request.reject(new CoreError(reply.failure.message, reply.failure.stage));
    else request.answer(reply.answer);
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

  const methods = bindOperations(CORE_OPERATIONS, run) as unknown as Record<string, (...args: unknown[]) => Promise<unknown>>;
  return {
    call(name, ...args) {
      const method = Object.hasOwn(methods, name) ? methods[name] : undefined;
      if (!method) return Promise.reject(new CoreError(`unknown operation ${String(name)}`, 'facade'));
      return method(...args) as Promise<never>;
    },
    terminate() {
      endpoint.terminate?.();
      fail(new CoreError('the engine worker was stopped', WORKER_STAGE));
    },
  };
}
