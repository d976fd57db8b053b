// The body of an engine worker, apart from the worker global scope so that
// tests can serve it over a MessageChannel.

import { type Core, CoreError, loadCoreFromModule } from './core';
import {
  type EngineInit,
  type EngineOp,
  type EngineOps,
  type EngineReply,
  type EngineRequest,
  type MessageEndpoint,
  WORKER_STAGE,
  errorInfo,
} from './engine-protocol';

type Handlers = {
  [K in EngineOp]: (core: Core, args: EngineOps[K]['args']) => EngineOps[K]['result'];
};

const handlers: Handlers = {
  flattenPath: (core, { path, tolerance }) => core.flattenPath(path, tolerance),
  pathKey: (core, { path }) => core.pathKey(path),
  coreVersion: (core) => core.version,
};

/**
 * Answers requests on `endpoint`. Nothing is thrown out of the worker: every
 * failure, a core that did not load included, becomes the reply's `error`.
 */
export function serveEngine(
  endpoint: MessageEndpoint,
  load: (module: WebAssembly.Module) => Promise<Core> = loadCoreFromModule,
): void {
  let core: Promise<Core> | undefined;

  endpoint.addEventListener('message', (event) => {
    if (!core) {
      core = startCore(event.data as EngineInit | undefined, load);
      // Requests report a failed start; this only keeps it from counting as unhandled.
      core.catch(() => {});
      return;
    }
    const request = event.data as EngineRequest;
    void core.then(
      (loaded) => reply(endpoint, request.id, () => answer(loaded, request)),
      (error: unknown) => reply(endpoint, request.id, () => ({ id: request.id, error: errorInfo(error) })),
    );
  });
}

function reply(endpoint: MessageEndpoint, id: number, make: () => EngineReply): void {
  try {
    endpoint.postMessage(make());
  } catch (error) {
    // A result that cannot be cloned still gets its one reply.
    endpoint.postMessage({ id, error: errorInfo(error) } satisfies EngineReply);
  }
}

function startCore(
  init: EngineInit | undefined,
  load: (module: WebAssembly.Module) => Promise<Core>,
): Promise<Core> {
  if (!(init?.module instanceof WebAssembly.Module)) {
    return Promise.reject(new CoreError('the first message carried no compiled core', 'load'));
  }
  return load(init.module);
}

function answer(core: Core, request: EngineRequest): EngineReply {
  const handler = Object.hasOwn(handlers, request.op)
    ? (handlers[request.op] as (core: Core, args: EngineRequest) => unknown)
    : undefined;
  if (!handler) {
    return { id: request.id, error: { message: `unknown operation ${String(request.op)}`, stage: WORKER_STAGE } };
  }
  try {
    return { id: request.id, result: handler(core, request) };
  } catch (error) {
    return { id: request.id, error: errorInfo(error) };
  }
}
