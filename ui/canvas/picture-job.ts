/**
 * A picture drawn in slices across animation frames: each frame runs steps
 * until its budget is spent (at least one step, so a job always advances),
 * so no page task waits for a whole picture. A job that is cancelled runs
 * no further step and never reports done: the caller starts the new
 * picture's job and keeps showing the last finished picture meanwhile.
 *
 *   const job = new SlicedJob(steps, () => show(tile));
 *   job.start();
 *   // an edit: job.cancel(); (job = new SlicedJob(newSteps, ...)).start();
 *
 * A step may append steps to the list the job was given; they run after it.
 */

/** A frame's share of work: well under a long task, leaving the frame room for the page's own work. */
export const SLICE_BUDGET_MS = 6;

export interface JobClock {
  frame(run: () => void): number;
  cancelFrame(id: number): void;
  now(): number;
}

export const pageClock: JobClock = {
  frame: (run) => requestAnimationFrame(() => run()),
  cancelFrame: (id) => cancelAnimationFrame(id),
  now: () => performance.now(),
};

export type Step = () => void;

export class SlicedJob {
  private next = 0;
  private frameId: number | null = null;
  private cancelled = false;
  private readonly startedAt: number;
  /** The longest frame's work and the frames used, for the benchmarks. */
  longestSliceMs = 0;
  slices = 0;
  /** From start to the last step. */
  totalMs = 0;

  constructor(
    private readonly steps: readonly Step[],
    private readonly onDone: () => void,
    private readonly budgetMs = SLICE_BUDGET_MS,
    private readonly clock: JobClock = pageClock,
  ) {
    this.startedAt = clock.now();
  }

  private done = false;

  get running(): boolean {
    return !this.cancelled && !this.done;
  }

  start(): this {
    this.frameId = this.clock.frame(() => this.slice());
    return this;
  }

  cancel(): void {
    this.cancelled = true;
    if (this.frameId !== null) this.clock.cancelFrame(this.frameId);
    this.frameId = null;
  }

  /** Runs every step now: the same picture, for a caller that must have it in this task. */
  finishNow(): void {
    if (this.frameId !== null) this.clock.cancelFrame(this.frameId);
    this.frameId = null;
    this.run(Infinity);
  }

  private slice(): void {
    this.frameId = null;
    if (this.cancelled) return;
    this.run(this.budgetMs);
    if (!this.cancelled && this.next < this.steps.length) this.frameId = this.clock.frame(() => this.slice());
  }

  private run(budget: number): void {
    const from = this.clock.now();
    let ran = 0;
    while (!this.cancelled && this.next < this.steps.length && (ran === 0 || this.clock.now() - from < budget)) {
      this.steps[this.next]!();
      this.next += 1;
      ran += 1;
    }
    this.longestSliceMs = Math.max(this.longestSliceMs, this.clock.now() - from);
    this.slices += 1;
    if (this.cancelled || this.next < this.steps.length) return;
    this.totalMs = this.clock.now() - this.startedAt;
    this.done = true;
    this.onDone();
  }
}
