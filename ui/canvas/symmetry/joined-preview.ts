// Keeps the stitch worker busy with the connected shape a gesture is
// drawing, but never flooded: a job starts 16 ms after a change, the next
// one waits for the running job plus 32 ms, and a request equal to the last
// one sent (same source path and params records, axis record, region and
// thread flag) sends nothing. The newest answer is handed on; a cleared
// draft cancels what runs and drops the preview.
//
//   const runner = new JoinedPreviewRunner((r) => requestJoinedPreview(r.source, r.axis, r.sector, r.threads, tabId), show);
//   runner.update({ source, axis, sector, threads });   // on every change
//   runner.update(null);                                // the drawing ended
import type { JobHandle } from '../../engine/job-scheduler';
import type { JoinedPreview } from '../../engine/stitch-job-requests';
import type { SymmetryAxis } from '../../engine/operations/files';
import type { DesignObject } from '../../model/project';

export interface JoinedPreviewRequest {
  readonly source: DesignObject;
  readonly axis: SymmetryAxis;
  readonly sector: number;
  readonly threads: boolean;
}

export const START_DELAY_MS = 16;
export const AFTER_JOB_MS = 32;

export interface Timers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(timer: unknown): void;
}

const browserTimers: Timers = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
};

function sameRequest(a: JoinedPreviewRequest | null, b: JoinedPreviewRequest): boolean {
  return (
    !!a &&
    a.source.path === b.source.path &&
    a.source.params === b.source.params &&
    a.axis === b.axis &&
    a.sector === b.sector &&
    a.threads === b.threads
  );
}

export class JoinedPreviewRunner {
  private wanted: JoinedPreviewRequest | null = null;
  private sent: JoinedPreviewRequest | null = null;
  private running: JobHandle<JoinedPreview> | null = null;
  private timer: unknown = null;
  private disposed = false;

  constructor(
    private readonly submit: (request: JoinedPreviewRequest) => JobHandle<JoinedPreview>,
    private readonly show: (preview: JoinedPreview | null) => void,
    private readonly timers: Timers = browserTimers,
  ) {}

  update(request: JoinedPreviewRequest | null): void {
    if (this.disposed) return;
    if (!request) return this.drop();
    this.wanted = request;
    if (sameRequest(this.sent, request)) return;
    if (!this.running) this.schedule(START_DELAY_MS);
  }

  dispose(): void {
    this.drop();
    this.disposed = true;
  }

  private drop() {
    const hadSomething = this.wanted !== null || this.sent !== null;
    this.wanted = null;
    this.sent = null;
    this.stopTimer();
    this.running?.release();
    this.running = null;
    if (hadSomething) this.show(null);
  }

  private stopTimer() {
    if (this.timer !== null) this.timers.clearTimeout(this.timer);
    this.timer = null;
  }

  private schedule(ms: number) {
    if (this.timer !== null) return;
    this.timer = this.timers.setTimeout(() => {
      this.timer = null;
      this.start();
    }, ms);
  }

  private start() {
    const request = this.wanted;
    if (!request || sameRequest(this.sent, request)) return;
    this.sent = request;
    const handle = this.submit(request);
    this.running = handle;
    const settled = (preview: JoinedPreview | null) => {
      if (this.running !== handle) return;
      this.running = null;
      handle.release();
      // A preview that failed keeps the last one shown; the commit reports what went wrong.
      if (preview) this.show(preview);
      if (this.wanted && !sameRequest(this.sent, this.wanted)) this.schedule(AFTER_JOB_MS);
    };
    handle.promise.then(settled, () => settled(null));
  }
}
