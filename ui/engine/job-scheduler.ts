// The queue in front of the one stitch worker. Callers submit jobs by kind
// and key: an equal job (same kind and key) is shared by its holders, a
// newer job of a kind supersedes the older ones of that kind, and a
// foreground job does not wait behind a long background job but ends the
// worker; the background job starts again from its payload later.
//
//   const handle = scheduler.submit('counts', key, payload, Ground.Background);
//   try { use(await handle.promise); } catch (e) { if (!(e instanceof JobCancelled)) throw e; }
//   handle.release();
//
// Superseding goes by kind and lane: jobs that a caller awaits side by side
// (the frames of one in-the-hoop design, all compiled under "compile") name
// distinct lanes, so a newer frame does not cancel its sibling; a job in a
// lane still supersedes the older job of its own lane.

/** The error of a job that was superseded, released, or cancelled with the rest; callers ignore it. */
export class JobCancelled extends Error {
  override readonly name = 'JobCancelled';

  constructor() {
    super('cancelled');
  }
}

export enum Ground {
  /** Waits for nothing: a running background job is ended for it. */
  Foreground,
  /** Runs when no foreground job waits, and starts again when ended. */
  Background,
}

export interface ScheduledJob {
  readonly id: number;
  readonly kind: string;
  readonly key: string;
  readonly lane: string;
  readonly foreground: boolean;
  readonly payload: unknown;
}

export interface JobHandle<T = unknown> {
  readonly promise: Promise<T>;
  /** One holder less; the job is cancelled when none is left. A second call does nothing. */
  release(): void;
}

/** What runs the jobs: the stitch worker's client, or a test's recorder. */
export interface JobDriver {
  start(job: ScheduledJob): void;
  /** Ends whatever runs now (the worker is terminated). */
  stop(): void;
}

interface Entry extends ScheduledJob {
  refs: number;
  readonly promise: Promise<unknown>;
  readonly resolve: (value: unknown) => void;
  readonly reject: (error: unknown) => void;
}

export class JobScheduler {
  private readonly queue: Entry[] = [];
  private running: Entry | undefined;
  private nextId = 1;
  private startPending = false;

  constructor(private readonly driver: JobDriver) {}

  submit(kind: string, key: string, payload: unknown, ground: Ground, lane = ''): JobHandle {
    const same = this.queue.find((job) => job.kind === kind && job.key === key);
    if (same) {
      same.refs += 1;
      return this.handleOf(same);
    }
    for (const older of this.queue.filter((job) => job.kind === kind && job.lane === lane)) this.cancel(older);
    const job = this.entry(kind, key, lane, payload, ground === Ground.Foreground);
    if (job.foreground && this.running && !this.running.foreground) this.preempt();
    this.queue.push(job);
    this.scheduleStart();
    return this.handleOf(job);
  }

  /** The running job's result: it leaves the queue and the next job starts at once. */
  settle(id: number, value: unknown): void {
    const job = this.finishRunning(id);
    if (!job) return;
    job.resolve(value);
    this.startNext();
  }

  /** The running job failed in a way that leaves the worker unusable: it is ended and replaced. */
  crash(id: number, error: unknown): void {
    const job = this.finishRunning(id);
    if (!job) return;
    this.driver.stop();
    job.reject(error);
    this.scheduleStart();
  }

  cancelAll(): void {
    const jobs = this.queue.splice(0);
    if (this.running) {
      this.running = undefined;
      this.driver.stop();
    }
    for (const job of jobs) job.reject(new JobCancelled());
  }

  runningId(): number | undefined {
    return this.running?.id;
  }

  private entry(kind: string, key: string, lane: string, payload: unknown, foreground: boolean): Entry {
    let resolve!: (value: unknown) => void;
    let reject!: (error: unknown) => void;
    const promise = new Promise<unknown>((ok, fail) => {
      resolve = ok;
      reject = fail;
    });
    // A cancelled job nobody awaits any more must not count as an unhandled failure.
    promise.catch(() => {});
    return { id: this.nextId++, kind, key, lane, foreground, payload, refs: 1, promise, resolve, reject };
  }

  private handleOf(job: Entry): JobHandle {
    let held = true;
    return {
      promise: job.promise,
      release: () => {
        if (!held) return;
        held = false;
        job.refs -= 1;
        if (job.refs === 0) this.cancel(job);
      },
    };
  }

  private cancel(job: Entry): void {
    const at = this.queue.indexOf(job);
    if (at < 0) return;
    this.queue.splice(at, 1);
    if (this.running === job) {
      this.running = undefined;
      this.driver.stop();
    }
    job.reject(new JobCancelled());
    this.scheduleStart();
  }

  // The background job stays queued where it was and starts afresh later.
  private preempt(): void {
    this.running = undefined;
    this.driver.stop();
  }

  private finishRunning(id: number): Entry | undefined {
    const job = this.running;
    if (!job || job.id !== id) return undefined;
    this.running = undefined;
    this.queue.splice(this.queue.indexOf(job), 1);
    return job;
  }

  private scheduleStart(): void {
    if (this.startPending) return;
    this.startPending = true;
    queueMicrotask(() => {
      this.startPending = false;
      this.startNext();
    });
  }

  private startNext(): void {
    if (this.running || this.queue.length === 0) return;
    const job = this.queue.find((queued) => queued.foreground) ?? this.queue[0]!;
    this.running = job;
    this.driver.start(job);
  }
}
