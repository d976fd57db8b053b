// The body of an engine worker, apart from the worker global scope so that
// tests can serve it over a MessageChannel. It holds no record wire of its
// own: requests go to its core's door as the page wrote them, and answers
// go back as core wrote them, attachments moved.

import { type CoreDoor, CoreError, loadCoreDoor } from './core';
import {
  type EngineInit,
  type EngineReply,
  type EngineRequest,
  type MessageEndpoint,
  WORKER_STAGE,
  failureOf,
  transferList,
} from './engine-protocol';

/**
 * Answers requests on `endpoint`. Nothing is thrown out of the worker: every
 * failure, a core that did not load included, becomes a reply.
 */
export function serveEngine(
  endpoint: MessageEndpoint,
  load: (module: WebAssembly.Module) => Promise<CoreDoor> = loadCoreDoor,
): void {
  let door: Promise<CoreDoor> | undefined;

  endpoint.addEventListener('message', (event) => {
    if (!door) {
      door = startCore(event.data as EngineInit | undefined, load);
      // Requests report a failed start; this only keeps it from counting as unhandled.
      door.catch(() => {});
      return;
    }
    const request = event.data as EngineRequest;
    void door.then(
      (loaded) => reply(endpoint, request.id, () => answer(loaded, request)),
      (error: unknown) => reply(endpoint, request.id, () => ({ id: request.id, failure: failureOf(error) })),
    );
  });
}

function reply(endpoint: MessageEndpoint, id: number, make: () => EngineReply): void {
  try {
    const message = make();
    endpoint.postMessage(message, 'answer' in message ? transferList(message.answer.buffers) : []);
  } catch (error) {
    // An answer that cannot be posted still gets its one reply.
    endpoint.postMessage({ id, failure: failureOf(error) } satisfies EngineReply);
  }
}

function startCore(
  init: EngineInit | undefined,
  load: (module: WebAssembly.Module) => Promise<CoreDoor>,
): Promise<CoreDoor> {
  if (!(init?.module instanceof WebAssembly.Module)) {
    return Promise.reject(new CoreError('the first message carried no compiled core', 'load'));
  }
  return load(init.module);
}

function answer(door: CoreDoor, request: EngineRequest): EngineReply {
  // The door takes only these types: anything else would stop the core.
  if (typeof request.name !== 'string' || typeof request.request !== 'string' || !Array.isArray(request.buffers)) {
    return { id: request.id, failure: { message: 'a request of the engine worker is malformed', stage: WORKER_STAGE } };
  }
  try {
    return { id: request.id, answer: door.call(request.name, request.request, request.buffers) };
  } catch (error) {
    return { id: request.id, failure: failureOf(error) };
  }
}
