// The body of the stitch worker, apart from the worker global scope so that
// tests can serve it over a MessageChannel. Its first message carries the
// page's compiled core; every later one is a job {id, payload}, answered by
// one reply with the packed result's buffers moved. Nothing is thrown out
// of the worker: a core that did not load fails each job instead.

import { type Core, CoreError, loadCoreFromModule } from './core';
import type { MessageEndpoint } from './engine-protocol';
import { type StitchJobReply, type StitchJobRequest, failureReply, resultTransfers } from './stitch-jobs';

export function serveStitchWorker(
  endpoint: MessageEndpoint,
  load: (module: WebAssembly.Module) => Promise<Core> = loadCoreFromModule,
): void {
  let core: Promise<Core> | undefined;
  endpoint.addEventListener('message', (event) => {
    if (!core) {
      const module = (event.data as { module?: unknown } | undefined)?.module;
      core = module instanceof WebAssembly.Module
        ? load(module)
        : Promise.reject(new CoreError('the first message carried no compiled core', 'load'));
      core.catch(() => {});
      return;
    }
    const request = event.data as StitchJobRequest;
    void core.then(
      (loaded) => post(endpoint, runJob(loaded, request)),
      (error: unknown) => post(endpoint, failureReply(request.id, error)),
    );
  });
}

function runJob(core: Core, request: StitchJobRequest): StitchJobReply {
  try {
    return { id: request.id, ok: true, kind: request.payload.kind, result: core.runStitchJob(request.payload) };
  } catch (error) {
    return failureReply(request.id, error);
  }
}

function post(endpoint: MessageEndpoint, reply: StitchJobReply): void {
  try {
    endpoint.postMessage(reply, reply.ok ? resultTransfers(reply.result) : []);
  } catch (error) {
    endpoint.postMessage(failureReply(reply.id, error));
  }
}
