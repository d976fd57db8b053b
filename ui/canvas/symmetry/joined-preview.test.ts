import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SymmetryAxis } from '../../engine/operations/files';
import type { JoinedPreview } from '../../engine/stitch-job-requests';
import type { DesignObject } from '../../model/project';
import { type JoinedPreviewRequest, JoinedPreviewRunner } from './joined-preview';

const axis: SymmetryAxis = { id: 'axis', name: 'Axis', center: { x: 0, y: 0 }, angleDeg: 0, count: 2, visible: true, locked: false };
const path = (x: number) => ({ subpaths: [{ closed: false, anchors: [{ p: { x, y: 1 }, hIn: null, hOut: null, smooth: false }] }] });
const params = { mode: 'running' } as DesignObject['params'];
const source = (x: number, p = params) => ({ id: 'source', path: path(x), params: p }) as unknown as DesignObject;

function setup() {
  const jobs: { request: JoinedPreviewRequest; resolve(v: JoinedPreview): void; reject(e: Error): void; released: boolean }[] = [];
  const shown: (string | null)[] = [];
  const runner = new JoinedPreviewRunner(
    (request) => {
      let resolve!: (v: JoinedPreview) => void;
      let reject!: (e: Error) => void;
      const promise = new Promise<JoinedPreview>((res, rej) => ((resolve = res), (reject = rej)));
      const job = { request, resolve, reject, released: false };
      jobs.push(job);
      return { promise, release: () => void (job.released = true) };
    },
    (preview) => shown.push(preview ? (preview.objects[0]?.id ?? '') : null),
  );
  const answer = async (i: number, id: string) => {
    jobs[i]!.resolve({ objects: [{ id } as DesignObject], plans: [] });
    await vi.advanceTimersByTimeAsync(0);
  };
  return { runner, jobs, shown, answer };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the joined preview of a drawing', () => {
  it('starts a job 16 ms after a change and shows its answer', async () => {
    const { runner, jobs, shown, answer } = setup();
    runner.update({ source: source(1), axis, sector: 0, threads: false });
    await vi.advanceTimersByTimeAsync(15);
    expect(jobs).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(jobs).toHaveLength(1);
    await answer(0, 'first');
    expect(shown).toEqual(['first']);
  });

  it('sends only the newest change, 32 ms after the running job finished', async () => {
    const { runner, jobs, shown, answer } = setup();
    runner.update({ source: source(1), axis, sector: 0, threads: false });
    await vi.advanceTimersByTimeAsync(16);
    for (const x of [2, 3, 4]) runner.update({ source: source(x), axis, sector: 0, threads: false });
    await vi.advanceTimersByTimeAsync(200);
    expect(jobs).toHaveLength(1);
    await answer(0, 'first');
    await vi.advanceTimersByTimeAsync(31);
    expect(jobs).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(jobs).toHaveLength(2);
    expect(jobs[1]!.request.source.path.subpaths[0]!.anchors[0]!.p.x).toBe(4);
    await answer(1, 'newest');
    expect(shown).toEqual(['first', 'newest']);
  });

  it('sends again only when the source path or params, the axis, the region or the thread flag changed', async () => {
    const { runner, jobs, answer } = setup();
    const drawn = source(1);
    const base: JoinedPreviewRequest = { source: drawn, axis, sector: 0, threads: false };
    const changes: [string, JoinedPreviewRequest, number][] = [
      ['the same records again', { ...base, source: { ...drawn, name: 'renamed' } }, 1],
      ['new params', { ...base, source: { ...drawn, params: { ...params } } }, 2],
      ['another region', { ...base, sector: 1 }, 3],
      ['the thread picture', { ...base, sector: 1, threads: true }, 4],
      ['a moved axis', { ...base, sector: 1, threads: true, axis: { ...axis, angleDeg: 10 } }, 5],
    ];
    runner.update(base);
    await vi.advanceTimersByTimeAsync(16);
    await answer(0, 'a');
    for (const [name, request, count] of changes) {
      runner.update(request);
      await vi.advanceTimersByTimeAsync(40);
      expect(jobs.length, name).toBe(count);
      if (jobs.length === count && count > 1) await answer(count - 1, name);
    }
  });

  it('drops the preview when the drawing ends: what runs is released and its late answer not shown', async () => {
    const { runner, jobs, shown, answer } = setup();
    runner.update({ source: source(1), axis, sector: 0, threads: false });
    await vi.advanceTimersByTimeAsync(16);
    runner.update(null);
    expect(jobs[0]!.released).toBe(true);
    await answer(0, 'late');
    expect(shown).toEqual([null]);
  });

  it('keeps the last preview when a job fails, and goes on with the next change', async () => {
    const { runner, jobs, shown, answer } = setup();
    runner.update({ source: source(1), axis, sector: 0, threads: false });
    await vi.advanceTimersByTimeAsync(16);
    await answer(0, 'good');
    runner.update({ source: source(2), axis, sector: 0, threads: false });
    await vi.advanceTimersByTimeAsync(16);
    jobs[1]!.reject(new Error('symmetry.joined.empty'));
    runner.update({ source: source(3), axis, sector: 0, threads: false });
    await vi.advanceTimersByTimeAsync(32);
    expect(jobs).toHaveLength(3);
    expect(shown).toEqual(['good']);
  });
});
