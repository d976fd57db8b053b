// The page's side of the stitch worker: one scheduler per page in front of
// at most one worker, created on the first job and reused. Ending the
// worker (a preemption, a cancel, a crash) forgets it; the next job starts
// a new one, handed the page's compiled core rather than compiling it again.
//
//   const handle = submitStitchJob('compile', key, { kind: 'compile', snap, project, options });
//   const { value: plan } = (await handle.promise) as { value: StitchPlan };
//
// Without a worker facility a window fails every job ("stitch worker
// unavailable"); outside a window (tests, scripts) jobs run on the page.

import type { Diagnostic } from '../model/plan';
import { CalculationError, type Core, compileCoreModule, loadCore } from './core';
import { WORKER_STAGE } from './engine-protocol';
import { Ground, type JobDriver, type JobHandle, JobScheduler, type ScheduledJob } from './job-scheduler';
import {
  type StitchJobKind,
  type StitchJobPayload,
  type StitchJobReply,
  installReplySeed,
  runStitchJobInline,
  unpackSeedlessResult,
} from './stitch-jobs';

/** What the client needs of a Worker. */
export interface StitchWorkerLike {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
  addEventListener(type: 'error', listener: (event: Event) => void): void;
  terminate(): void;
}

export interface StitchWorkerEnvironment {
  /** A new worker, or undefined where the platform has no worker facility. */
  createWorker(): StitchWorkerLike | undefined;
  /** The compiled core every new worker receives. */
  module(): Promise<WebAssembly.Module>;
  /** Whether the page is a window (which then never computes on its own thread). */
  inWindow: boolean;
  /** The page's core, for jobs run inline. */
  core(): Promise<Core>;
}

/** A failure of the worker rather than of the design, as the failure panel shows it. */
export function workerFailure(message: string, diagnostic: Diagnostic = {}): CalculationError {
  return new CalculationError(message, { ...diagnostic, stage: diagnostic.stage ?? WORKER_STAGE });
}

/** The error a failure reply stands for: an engine failure keeps its diagnostic. */
export function replyError(message: string | undefined, diagnostic: Diagnostic | undefined, fallback: string): Error {
  if (diagnostic) return new CalculationError(message || fallback, diagnostic);
  return new Error(message || fallback);
}

/** Runs `run` in a later task, after what is queued now (and a paint, when one is due). */
function nextTask(run: () => void): void {
  setTimeout(run, 0);
}

export class StitchWorkerClient implements JobDriver {
  readonly scheduler = new JobScheduler(this);
  private worker: StitchWorkerLike | undefined;
  private posted: Promise<void> = Promise.resolve();
  private readonly kinds = new Map<number, StitchJobKind>();

  constructor(private readonly env: StitchWorkerEnvironment) {}

  start(job: ScheduledJob): void {
    const payload = job.payload as StitchJobPayload;
    const worker = this.worker ?? this.createWorker();
    if (!worker) {
      this.runWithoutWorker(job.id, payload);
      return;
    }
    this.kinds.set(job.id, payload.kind);
    void this.posted.then(() => {
      if (this.worker !== worker || this.scheduler.runningId() !== job.id) return;
      try {
        worker.postMessage({ id: job.id, payload });
      } catch (error) {
        this.scheduler.crash(job.id, workerFailure(error instanceof Error ? error.message : String(error)));
      }
    });
  }

  stop(): void {
    this.worker?.terminate();
    this.worker = undefined;
    this.kinds.clear();
  }

  private createWorker(): StitchWorkerLike | undefined {
    const worker = this.env.createWorker();
    if (!worker) return undefined;
    this.worker = worker;
    worker.addEventListener('message', (event) => {
      if (this.worker === worker) this.receive(event.data as StitchJobReply);
    });
    worker.addEventListener('error', () => {
      if (this.worker !== worker) return;
      const running = this.scheduler.runningId();
      this.stop();
      if (running !== undefined) this.scheduler.crash(running, workerFailure('stitch worker failed'));
    });
    this.posted = this.env.module().then(
      (module) => {
        if (this.worker === worker) worker.postMessage({ module });
      },
      (error: unknown) => {
        const running = this.scheduler.runningId();
        if (this.worker === worker) this.stop();
        if (running !== undefined) {
          this.scheduler.crash(running, workerFailure(error instanceof Error ? error.message : String(error)));
        }
      },
    );
    return worker;
  }

  private receive(reply: StitchJobReply): void {
    const kind = this.kinds.get(reply.id);
    this.kinds.delete(reply.id);
    if (!reply.ok) {
      this.scheduler.crash(reply.id, replyError(reply.error, reply.diagnostic, 'stitch worker failed'));
      return;
    }
    // The reply's seed goes into the page's core before the job settles, so
    // that what the caller does next on the page finds the worker's work.
    void this.env.core().then(
      (page) => this.settleReply(reply.id, kind ?? reply.kind, reply.result, page),
      () => this.settleReply(reply.id, kind ?? reply.kind, reply.result, undefined),
    );
  }

  // Installing a large design's seed and unpacking its plan take tens of
  // milliseconds each, and the caller then draws what it got: each in a
  // task of its own, so the page can paint and take input in between.
  private settleReply(id: number, kind: StitchJobKind, result: unknown, page: Core | undefined): void {
    let rest: unknown;
    try {
      rest = installReplySeed(result, page);
    } catch (error) {
      this.scheduler.crash(id, error);
      return;
    }
    nextTask(() => {
      let value: unknown;
      try {
        value = unpackSeedlessResult(kind, rest);
      } catch (error) {
        this.scheduler.crash(id, error);
        return;
      }
      nextTask(() => this.scheduler.settle(id, value));
    });
  }

  private runWithoutWorker(id: number, payload: StitchJobPayload): void {
    if (this.env.inWindow) {
      queueMicrotask(() => this.scheduler.crash(id, new Error('stitch worker unavailable')));
      return;
    }
    void this.env.core().then(
      (core) => {
        if (this.scheduler.runningId() !== id) return;
        let value: unknown;
        try {
          value = runStitchJobInline(core, payload);
        } catch (error) {
          this.scheduler.crash(id, error);
          return;
        }
        this.scheduler.settle(id, value);
      },
      (error: unknown) => this.scheduler.crash(id, error),
    );
  }
}

const FOREGROUND_KINDS: ReadonlySet<string> = new Set([
  'ith-front',
  'ith-zip',
  'ith-package',
  'ith-envelope',
  'ith-cut',
  'live-bake',
  'instances',
  'instance-misses',
  'compile',
  'canonical-plan',
  'satin-styles',
  'joined-preview',
]);

export function groundOfKind(kind: string): Ground {
  return FOREGROUND_KINDS.has(kind) || kind.startsWith('joined-preview:') ? Ground.Foreground : Ground.Background;
}

function pageEnvironment(): StitchWorkerEnvironment {
  return {
    createWorker: () =>
      typeof Worker === 'undefined'
        ? undefined
        : new Worker(new URL('./stitch-worker.ts', import.meta.url), { type: 'module', name: 'tessaryn-stitch' }),
    module: compileCoreModule,
    inWindow: typeof window !== 'undefined',
    core: loadCore,
  };
}

let pageClient: StitchWorkerClient | undefined;

/** The page's one client, made on first use; tests may put their own in place. */
export function stitchWorkerClient(): StitchWorkerClient {
  pageClient ??= new StitchWorkerClient(pageEnvironment());
  return pageClient;
}

export function useStitchWorkerClient(client: StitchWorkerClient | undefined): void {
  pageClient?.scheduler.cancelAll();
  pageClient = client;
}

/** Every job of the page is cancelled: the user paused live calculation. */
export function cancelAllStitchJobs(): void {
  pageClient?.scheduler.cancelAll();
}

export type { JobHandle };
