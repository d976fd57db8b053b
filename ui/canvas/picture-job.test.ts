import { describe, expect, it } from 'vitest';
import { type JobClock, SlicedJob } from './picture-job';

/** Frames run when the test says; each step advances the clock by its cost. */
function fakeClock() {
  let now = 0;
  let id = 0;
  const queued = new Map<number, () => void>();
  const clock: JobClock = {
    frame: (run) => (queued.set(++id, run), id),
    cancelFrame: (n) => void queued.delete(n),
    now: () => now,
  };
  const nextFrame = () => {
    const [first] = queued;
    if (!first) return false;
    queued.delete(first[0]);
    first[1]();
    return true;
  };
  return { clock, nextFrame, spend: (ms: number) => (now += ms), pending: () => queued.size };
}

describe('a picture drawn in slices', () => {
  it('runs its steps in order, a budget per frame and at least one step, then reports done once', () => {
    const t = fakeClock();
    const ran: number[] = [];
    const costs = [4, 4, 4, 30, 1, 1];
    let done = 0;
    const job = new SlicedJob(costs.map((ms, k) => () => (ran.push(k), t.spend(ms))), () => (done += 1), 10, t.clock).start();
    const perFrame: number[][] = [];
    while (t.nextFrame()) perFrame.push(ran.splice(0));
    expect(perFrame).toEqual([[0, 1, 2], [3], [4, 5]]);
    expect(done).toBe(1);
    expect(job.running).toBe(false);
    expect(job.longestSliceMs).toBe(30);
    expect(job.slices).toBe(3);
  });

  it('runs the steps a step appends after it, in later frames, before it reports done', () => {
    const t = fakeClock();
    const ran: string[] = [];
    let done = 0;
    const steps: (() => void)[] = [];
    steps.push(() => {
      ran.push('plan');
      t.spend(20);
      for (const k of [0, 1, 2]) steps.push(() => (ran.push(`paint ${k}`), t.spend(6)));
    });
    new SlicedJob(steps, () => (done += 1), 10, t.clock).start();
    const perFrame: string[][] = [];
    while (t.nextFrame()) perFrame.push(ran.splice(0));
    expect(perFrame).toEqual([['plan'], ['paint 0', 'paint 1'], ['paint 2']]);
    expect(done).toBe(1);
  });

  it('stops at once when cancelled, mid-slice too, and never reports done', () => {
    const t = fakeClock();
    let done = 0;
    let job: SlicedJob;
    const ran: number[] = [];
    const steps = [0, 1, 2, 3, 4].map((k) => () => {
      ran.push(k);
      t.spend(6);
      if (k === 3) job.cancel();
    });
    job = new SlicedJob(steps, () => (done += 1), 10, t.clock).start();
    while (t.nextFrame());
    expect(ran).toEqual([0, 1, 2, 3]);
    expect(done).toBe(0);
    expect(t.pending()).toBe(0);
    expect(job.running).toBe(false);
  });

  it('an edit cancels the old drawing, and only the new picture is finished', () => {
    const t = fakeClock();
    const finished: string[] = [];
    const drawing = (name: string) => new SlicedJob(Array.from({ length: 6 }, () => () => t.spend(8)), () => finished.push(name), 10, t.clock);
    const old = drawing('old').start();
    t.nextFrame();
    old.cancel();
    drawing('new').start();
    while (t.nextFrame());
    expect(finished).toEqual(['new']);
  });

  it('finishes in the same task when asked, and with no steps at all', () => {
    const t = fakeClock();
    let done = 0;
    const job = new SlicedJob([() => t.spend(40), () => t.spend(40)], () => (done += 1), 10, t.clock).start();
    job.finishNow();
    expect(done).toBe(1);
    expect(t.pending()).toBe(0);
    new SlicedJob([], () => (done += 1), 10, t.clock).start();
    t.nextFrame();
    expect(done).toBe(2);
  });
});
