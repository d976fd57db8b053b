// The contour preview worker's body: it keeps the source of its last
// request, prepared once, and answers every request with the smoothed
// contour at the asked distance. The appliqué contour tool feeds it while
// the user drags the distance, so the source paths cross only when they
// change. Requests are answered one at a time, in the order they arrive.
//
//   worker.postMessage({ module });                                    // first
//   worker.postMessage({ id: 1, sourceKey: 'sel:7', paths, distance: 4, smoothing: 3, quality: 'preview' });
//   // ← { id: 1, sourceKey: 'sel:7', ok: true, path }   (path null: nothing remains)
//   worker.postMessage({ id: 2, sourceKey: 'sel:7', distance: 5, smoothing: 3, quality: 'final' });

import type { Path } from '../model/path';
import type { Core } from './core';
import type { MessageEndpoint } from './engine-protocol';
import type { ContourSource } from './operations/geometry';

export interface ContourRequest {
  readonly id: number;
  /** Names the source paths; `paths` must come with a key the worker does not hold. */
  readonly sourceKey: string;
  readonly paths?: readonly Path[];
  readonly distance: number;
  /** 0 to 10: how far notches narrower than twice the distance are closed. */
  readonly smoothing: number;
  /** "preview" unites the grown pieces in balanced groups, which is faster. */
  readonly quality: 'preview' | 'final';
}

export type ContourReply =
  | { readonly id: number; readonly sourceKey: string; readonly ok: true; readonly path: Path | null }
  | { readonly id: number; readonly sourceKey: string; readonly ok: false };

export type ContourCore = Pick<Core, 'contourSource' | 'contourPath'>;

/** The worker's one prepared source and the answer to each request. */
export class ContourPreparation {
  private held: { key: string; source: ContourSource } | null = null;

  constructor(private readonly core: ContourCore) {}

  answer(request: ContourRequest): ContourReply {
    const { id, sourceKey } = request;
    try {
      const source = this.sourceFor(request);
      if (!source) return { id, sourceKey, ok: false };
      const path = this.core.contourPath(source, request.distance, request.smoothing, request.quality === 'preview');
      return { id, sourceKey, ok: true, path };
    } catch {
      return { id, sourceKey, ok: false };
    }
  }

  private sourceFor(request: ContourRequest): ContourSource | null {
    if (this.held?.key === request.sourceKey) return this.held.source;
    if (!request.paths) return null;
    // A source that fails to prepare is not kept: the held one stays usable.
    const source = this.core.contourSource(request.paths);
    this.held = { key: request.sourceKey, source };
    return source;
  }
}

/** The worker's body: the compiled core first, then one reply per request. */
export function serveContourWorker(endpoint: MessageEndpoint, load: (module: WebAssembly.Module) => Promise<ContourCore>): void {
  let preparation: Promise<ContourPreparation> | undefined;
  endpoint.addEventListener('message', (event) => {
    if (!preparation) {
      const module = (event.data as { module?: unknown } | undefined)?.module;
      preparation = module instanceof WebAssembly.Module ? load(module).then((core) => new ContourPreparation(core)) : Promise.reject(new Error('no compiled core'));
      preparation.catch(() => {});
      return;
    }
    const request = event.data as ContourRequest;
    // Chained on one promise, so replies leave in the order requests came.
    void preparation.then(
      (ready) => endpoint.postMessage(ready.answer(request)),
      () => endpoint.postMessage({ id: request.id, sourceKey: request.sourceKey, ok: false } satisfies ContourReply),
    );
  });
}
