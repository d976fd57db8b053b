// The page's side of a contour preview worker: made when the contour tool
// opens and ended when it closes. Each request gets its own reply; a worker
// that fails answers every request still open with ok false, so the tool
// can start a new one or give up. Outside a window, without a worker
// facility (tests, scripts), the same preparation runs on the page's core.
//
//   const contour = new ContourPreviewClient();
//   const reply = await contour.request({ sourceKey, paths, distance: 4, smoothing: 3, quality: 'preview' });
//   contour.dispose();

import { compileCoreModule, loadCore } from './core';
import { type ContourReply, type ContourRequest, ContourPreparation } from './contour-jobs';
import type { StitchWorkerEnvironment, StitchWorkerLike } from './stitch-worker-client';

/** Where a contour worker comes from: as for the stitch worker, with a worker body of its own. */
export type ContourEnvironment = StitchWorkerEnvironment;

function pageEnvironment(): ContourEnvironment {
  return {
    createWorker: () =>
      typeof Worker === 'undefined'
        ? undefined
        : new Worker(new URL('./contour-worker.ts', import.meta.url), { type: 'module', name: 'tessaryn-contour' }),
    module: compileCoreModule,
    inWindow: typeof window !== 'undefined',
    core: loadCore,
  };
}

type Waiting = (reply: ContourReply) => void;

export class ContourPreviewClient {
  private readonly worker: StitchWorkerLike | undefined;
  private readonly inline: Promise<ContourPreparation> | undefined;
  private readonly waiting = new Map<number, { key: string; settle: Waiting }>();
  // Requests follow the module message, which the worker reads first.
  private posted: Promise<void> = Promise.resolve();
  private nextId = 1;
  private failed = false;

  constructor(env: ContourEnvironment = pageEnvironment()) {
    this.worker = env.createWorker();
    if (!this.worker) {
      this.inline = env.inWindow ? Promise.reject(new Error('contour worker unavailable')) : env.core().then((core) => new ContourPreparation(core));
      this.inline.catch(() => {});
      return;
    }
    const worker = this.worker;
    worker.addEventListener('message', (event) => this.receive(event.data as ContourReply));
    worker.addEventListener('error', () => this.fail());
    this.posted = env.module().then(
      (module) => {
        if (!this.failed) worker.postMessage({ module });
      },
      () => this.fail(),
    );
  }

  request(request: Omit<ContourRequest, 'id'>): Promise<ContourReply> {
    const id = this.nextId++;
    const full: ContourRequest = { ...request, id };
    const refused: ContourReply = { id, sourceKey: request.sourceKey, ok: false };
    if (this.failed) return Promise.resolve(refused);
    if (this.inline) return this.inline.then((ready) => ready.answer(full), () => refused);
    return new Promise((settle) => {
      this.waiting.set(id, { key: request.sourceKey, settle });
      void this.posted.then(() => {
        if (!this.failed) this.worker!.postMessage(full);
      });
    });
  }

  dispose(): void {
    this.fail();
  }

  private receive(reply: ContourReply): void {
    const entry = this.waiting.get(reply.id);
    if (!entry) return;
    this.waiting.delete(reply.id);
    entry.settle(reply);
  }

  private fail(): void {
    if (this.failed) return;
    this.failed = true;
    this.worker?.terminate();
    for (const [id, { key, settle }] of this.waiting) settle({ id, sourceKey: key, ok: false });
    this.waiting.clear();
  }
}
