// Start-up check of the WebAssembly core: the page's own instance and an
// engine worker flatten the same small path, and the document records
// whether both answered alike. End-to-end tests wait on that record; the
// check also leaves the compiled module cached for the workers to come.

import type { Path, Polyline } from '../model/path';
import type { Core } from '../engine/core';
import type { EngineWorker } from '../engine/engine-client';

/** One curved and two straight segments, closed: every kind of segment core flattens. */
const PROBE_PATH: Path = {
  subpaths: [
    {
      closed: true,
      anchors: [
        { p: { x: 0, y: 0 }, hIn: null, hOut: { x: 3, y: -4 }, smooth: false },
        { p: { x: 10, y: 0 }, hIn: { x: 7, y: -4 }, hOut: null, smooth: false },
        { p: { x: 5, y: 8 }, hIn: null, hOut: null, smooth: false },
      ],
    },
  ],
};
const PROBE_TOLERANCE = 0.05;

export interface EngineCheckDeps {
  loadPageCore(): Promise<Core>;
  startWorker(): EngineWorker;
}

// The facade and the worker client load as chunks of their own, so the
// first render does not wait for them.
async function realDeps(): Promise<EngineCheckDeps> {
  const [core, client] = await Promise.all([import('../engine/core'), import('../engine/engine-client')]);
  return { loadPageCore: core.loadCore, startWorker: client.startEngineWorker };
}

/** Sets `data-engine` on `target` to "ready" or "failed" (with `data-engine-error`). */
export async function checkEngine(
  target: Pick<HTMLElement, 'dataset'>,
  deps?: EngineCheckDeps,
): Promise<void> {
  let worker: EngineWorker | undefined;
  try {
    deps ??= await realDeps();
    worker = deps.startWorker();
    const [onPage, inWorker] = await Promise.all([
      deps.loadPageCore().then((core) => core.flattenPath(PROBE_PATH, PROBE_TOLERANCE)),
      worker.call('flattenPath', PROBE_PATH, PROBE_TOLERANCE),
    ]);
    if (onPage.length === 0) throw new Error('core flattened the probe path to nothing');
    if (!samePolylines(onPage, inWorker)) {
      throw new Error('the page and the engine worker flattened the probe path differently');
    }
    delete target.dataset.engineError;
    target.dataset.engine = 'ready';
    console.info('Tessaryn: engine ready on the page and in a worker');
  } catch (error) {
    console.error('Tessaryn: engine check failed', error);
    target.dataset.engineError = error instanceof Error ? error.message : String(error);
    target.dataset.engine = 'failed';
  } finally {
    worker?.terminate();
  }
}

function samePolylines(a: readonly Polyline[], b: readonly Polyline[]): boolean {
  return (
    a.length === b.length &&
    a.every((line, i) => {
      const other = b[i]!;
      return (
        line.closed === other.closed &&
        line.points.length === other.points.length &&
        line.points.every((p, k) => Object.is(p.x, other.points[k]!.x) && Object.is(p.y, other.points[k]!.y))
      );
    })
  );
}
