// Long operations the page asks of core without holding the window: they
// run in one engine worker, started when first needed and kept. Where there
// is no worker (tests, scripts) or the worker is gone, the page's own core
// answers instead, so the work is never lost.
//
//   const result = await inBackground(core, 'optimizeObjectOrder', project, snap);
import { CoreError, type Core, type CoreOperationName, type CoreOperations } from './core';
import type { EngineWorker } from './engine-client';
import { WORKER_STAGE } from './engine-protocol';

let engine: Promise<EngineWorker | null> | null = null;

function backgroundEngine(): Promise<EngineWorker | null> {
  engine ??=
    typeof Worker === 'undefined'
      ? Promise.resolve(null)
      : import('./engine-client').then((client) => client.startEngineWorker()).catch(() => null);
  return engine;
}

// A worker whose core stopped or ran out of memory is ended like one that
// is gone: its memory would stay at the size it grew to.
const workerGone = (error: unknown) =>
  error instanceof CoreError &&
  (error.stage === WORKER_STAGE || error.stage === 'load' || error.stage === 'abort' || error.message === 'out of memory');

export async function inBackground<K extends CoreOperationName>(
  core: Core,
  name: K,
  ...args: Parameters<CoreOperations[K]>
): Promise<ReturnType<CoreOperations[K]>> {
  const worker = await backgroundEngine();
  const onPage = () => (core[name] as (...a: Parameters<CoreOperations[K]>) => ReturnType<CoreOperations[K]>)(...args);
  if (!worker) return onPage();
  try {
    return await worker.call(name, ...args);
  } catch (error) {
    if (!workerGone(error)) throw error;
    // The next call starts a fresh worker.
    engine = null;
    worker.terminate();
    return onPage();
  }
}
