// The page's side of the redwork worker: one new worker per request, ended
// after its reply, on abort or on error. Aborting rejects with "cancelled".

import type { Path } from '../model/path';
import type { SettingsSnapshot, StitchCommand } from '../model/plan';
import type { DesignObject } from '../model/project';
import { CalculationError, type Core, compileCoreModule, loadCore } from './core';
import { type RedworkReply, type RedworkRequest, type RedworkRoutePreview, runRedworkJob, unpackRedworkResult } from './redwork-jobs';
import { currentSnapshot, requestLiveBake } from './stitch-job-requests';
import { settingsKeyOf } from './stitch-jobs';
import { type StitchWorkerLike, replyError, workerFailure } from './stitch-worker-client';

export interface RedworkEnvironment {
  /** A new worker; undefined where there is no worker facility; throws when it cannot be made. */
  createWorker(): StitchWorkerLike | undefined;
  module(): Promise<WebAssembly.Module>;
  inWindow: boolean;
  core(): Promise<Core>;
  snapshot(): SettingsSnapshot;
}

const cancelled = () => new Error('cancelled');

function pageEnvironment(): RedworkEnvironment {
  return {
    createWorker: () =>
      typeof Worker === 'undefined'
        ? undefined
        : new Worker(new URL('./redwork-worker.ts', import.meta.url), { type: 'module', name: 'tessaryn-redwork' }),
    module: compileCoreModule,
    inWindow: typeof window !== 'undefined',
    core: loadCore,
    snapshot: currentSnapshot,
  };
}

export function runRedworkWorker(
  request: RedworkRequest,
  signal: AbortSignal | undefined,
  env: RedworkEnvironment = pageEnvironment(),
): Promise<unknown> {
  if (signal?.aborted) return Promise.reject(cancelled());
  let worker: StitchWorkerLike | undefined;
  try {
    worker = env.createWorker();
  } catch (error) {
    return Promise.reject(workerFailure(error instanceof Error ? error.message : String(error)));
  }
  if (!worker) return runWithoutWorker(request, signal, env);
  const running = worker;
  return new Promise((resolve, reject) => {
    let done = false;
    const finish = (settle: () => void) => {
      if (done) return;
      done = true;
      running.terminate();
      signal?.removeEventListener('abort', onAbort);
      settle();
    };
    const onAbort = () => finish(() => reject(cancelled()));
    signal?.addEventListener('abort', onAbort);
    running.addEventListener('message', (event) => {
      const reply = event.data as RedworkReply;
      if (reply.ok) finish(() => resolve(unpackRedworkResult(request.kind, reply.value)));
      else finish(() => reject(reply.diagnostic ? replyError(reply.error, reply.diagnostic, 'worker failed') : workerFailure(reply.error || 'worker failed')));
    });
    running.addEventListener('error', () => finish(() => reject(workerFailure('worker failed'))));
    env.module().then(
      (module) => {
        if (done) return;
        running.postMessage({ module });
        running.postMessage(request);
      },
      (error: unknown) => finish(() => reject(workerFailure(error instanceof Error ? error.message : String(error)))),
    );
  });
}

async function runWithoutWorker(request: RedworkRequest, signal: AbortSignal | undefined, env: RedworkEnvironment): Promise<unknown> {
  if (env.inWindow) throw new Error('worker unavailable');
  const core = await env.core();
  if (signal?.aborted) throw cancelled();
  return runRedworkJob(core, request);
}

export function requestRedworkPreview(
  paths: readonly Path[],
  gapMm: number,
  signal?: AbortSignal,
  env?: RedworkEnvironment,
): Promise<RedworkRoutePreview[]> {
  return runRedworkWorker({ kind: 'preview', paths, gapMm }, signal, env) as Promise<RedworkRoutePreview[]>;
}

const isQuilt = (object: DesignObject) => object.params.mode === 'quilt';
const sewn = (stitches: readonly StitchCommand[]) => stitches.filter((c) => c.cmd !== 'end' && c.cmd !== 'colorChange');

/**
 * One stitch list per object. Quilts go to the stitch worker (their routes
 * are its work); everything else to a redwork worker. Fails with "settings
 * changed" when the settings moved on meanwhile, and names the failing
 * object by id when ids are given.
 */
export async function bakeObjects(
  objects: readonly DesignObject[],
  signal?: AbortSignal,
  ids?: readonly string[],
  env: RedworkEnvironment = pageEnvironment(),
): Promise<StitchCommand[][]> {
  const snap = env.snapshot();
  const key = settingsKeyOf(snap);
  let stitches: StitchCommand[][];
  try {
    if (objects.some(isQuilt)) {
      const handle = requestLiveBake(objects, snap);
      const release = () => handle.release();
      signal?.addEventListener('abort', release, { once: true });
      try {
        stitches = (await handle.promise).map((plan) => sewn(plan.stitches));
      } finally {
        signal?.removeEventListener('abort', release);
        handle.release();
      }
    } else {
      stitches = (await runRedworkWorker({ kind: 'bake', objects, snap }, signal, env)) as StitchCommand[][];
    }
  } catch (error) {
    throw namingObject(error, ids);
  }
  if (settingsKeyOf(env.snapshot()) !== key) throw new Error('settings changed');
  return stitches;
}

function namingObject(error: unknown, ids: readonly string[] | undefined): unknown {
  if (!(error instanceof CalculationError) || !ids) return error;
  const index = error.diagnostic.objectIndex;
  const objectId = index === undefined ? undefined : ids[index];
  if (objectId === undefined) return error;
  return new CalculationError(error.message, { ...error.diagnostic, objectId }, { cause: error });
}
