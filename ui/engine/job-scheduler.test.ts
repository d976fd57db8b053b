import { describe, expect, it } from 'vitest';
import { Ground, type JobDriver, JobCancelled, JobScheduler, type ScheduledJob } from './job-scheduler';

/** A driver that records what the scheduler asks of it; the test plays the worker. */
function recorded() {
  const log: string[] = [];
  const driver: JobDriver = {
    start: (job: ScheduledJob) => log.push(`start ${job.kind}:${job.key}`),
    stop: () => log.push('stop'),
  };
  const scheduler = new JobScheduler(driver);
  return { scheduler, log };
}

const tick = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

async function outcome(promise: Promise<unknown>): Promise<unknown> {
  try {
    return await promise;
  } catch (error) {
    return error;
  }
}

describe('JobScheduler', () => {
  it('shares an equal job among its holders and cancels it when the last lets go', async () => {
    const { scheduler, log } = recorded();
    const first = scheduler.submit('counts', 'k', {}, Ground.Background);
    const second = scheduler.submit('counts', 'k', {}, Ground.Background);
    expect(second.promise).toBe(first.promise);
    await tick();
    expect(log).toEqual(['start counts:k']);

    first.release();
    first.release(); // a second release of one handle counts once
    expect(scheduler.runningId()).toBeDefined();
    second.release();
    expect(await outcome(first.promise)).toBeInstanceOf(JobCancelled);
    expect(log).toEqual(['start counts:k', 'stop']);
  });

  it('keeps only the newest job of a kind in its lane, and other kinds and lanes alone', async () => {
    const { scheduler } = recorded();
    const old = scheduler.submit('compile', 'a', {}, Ground.Foreground);
    const canonical = scheduler.submit('canonical-plan', 'a', {}, Ground.Foreground);
    const frameA = scheduler.submit('compile', 'frame-a', {}, Ground.Foreground, 'frame-a');
    const frameB = scheduler.submit('compile', 'frame-b', {}, Ground.Foreground, 'frame-b');
    const newer = scheduler.submit('compile', 'b', {}, Ground.Foreground);
    expect(await outcome(old.promise)).toBeInstanceOf(JobCancelled);
    await tick();

    // The first job queued now runs; settling it starts the next at once.
    const settled: string[] = [];
    for (const [name, handle] of Object.entries({ canonical, frameA, frameB, newer })) {
      void handle.promise.then(() => settled.push(name));
      scheduler.settle(scheduler.runningId()!, name);
    }
    await tick();
    expect(settled).toEqual(['canonical', 'frameA', 'frameB', 'newer']);

    const frameAgain = scheduler.submit('compile', 'frame-a2', {}, Ground.Foreground, 'frame-a');
    const frameAgainNewer = scheduler.submit('compile', 'frame-a3', {}, Ground.Foreground, 'frame-a');
    expect(await outcome(frameAgain.promise)).toBeInstanceOf(JobCancelled);
    frameAgainNewer.release();
  });

  it('ends a running background job for a foreground one and starts it again afterwards', async () => {
    const { scheduler, log } = recorded();
    const analyze = scheduler.submit('analyze', 'an', { p: 1 }, Ground.Background);
    await tick();
    const compile = scheduler.submit('compile', 'c', {}, Ground.Foreground);
    await tick();
    expect(log).toEqual(['start analyze:an', 'stop', 'start compile:c']);

    scheduler.settle(scheduler.runningId()!, 'plan');
    expect(await compile.promise).toBe('plan');
    expect(log.at(-1)).toBe('start analyze:an');
    scheduler.settle(scheduler.runningId()!, 'checks');
    expect(await analyze.promise).toBe('checks');
  });

  it('a foreground job queued behind a background one runs first', async () => {
    const { scheduler, log } = recorded();
    scheduler.submit('counts', 'c', {}, Ground.Background);
    scheduler.submit('compile', 'p', {}, Ground.Foreground);
    await tick();
    expect(log).toEqual(['start compile:p']);
  });

  it('a crash fails the running job alone and the queue goes on in a new worker', async () => {
    const { scheduler, log } = recorded();
    const running = scheduler.submit('compile', 'c', {}, Ground.Foreground);
    const queued = scheduler.submit('counts', 'n', {}, Ground.Background);
    await tick();
    const failure = new Error('stitch worker failed');
    scheduler.crash(scheduler.runningId()!, failure);
    scheduler.crash(12345, new Error('not the running job')); // ignored
    expect(await outcome(running.promise)).toBe(failure);
    await tick();
    expect(log).toEqual(['start compile:c', 'stop', 'start counts:n']);
    scheduler.settle(scheduler.runningId()!, [3]);
    expect(await queued.promise).toEqual([3]);
  });

  it('cancelAll rejects every job with JobCancelled and ends the worker', async () => {
    const { scheduler, log } = recorded();
    const jobs = [
      scheduler.submit('compile', 'c', {}, Ground.Foreground),
      scheduler.submit('counts', 'n', {}, Ground.Background),
    ];
    await tick();
    scheduler.cancelAll();
    for (const job of jobs) {
      const error = await outcome(job.promise);
      expect(error).toBeInstanceOf(JobCancelled);
      expect((error as Error).message).toBe('cancelled');
    }
    expect(log).toEqual(['start compile:c', 'stop']);
    expect(scheduler.runningId()).toBeUndefined();
  });
});
