import { beforeEach, describe, expect, it, vi } from 'vitest';
import { CalculationError } from '../../engine/core';
import { JobCancelled } from '../../engine/job-scheduler';
import { TURN_FLAT, squarePath } from '../../editor/store/testing';
import type { IthParams } from '../../model/stitch-params';
import { KEYS_PER_PATH, askIthConstruction, constructionRequests, ithConstructionOf } from './ith-construction';

// Every request the overlay makes is recorded with the promise's settlers.
const asked = vi.hoisted(() => [] as { kind: string; resolve: (v: unknown) => void; reject: (e: unknown) => void; released: boolean }[]);
vi.mock('../../engine/stitch-job-requests', () => {
  const request = (kind: string) => () => {
    const entry = { kind, resolve: (_: unknown) => {}, reject: (_: unknown) => {}, released: false };
    const promise = new Promise((resolve, reject) => Object.assign(entry, { resolve, reject }));
    asked.push(entry);
    return { promise, release: () => void (entry.released = true) };
  };
  return {
    requestIthSeam: request('seam'),
    requestIthCut: request('cut'),
    requestIthFront: request('front'),
    requestIthEnvelope: request('envelope'),
  };
});

const POUCH = TURN_FLAT as IthParams;
const line = [{ x: 0, y: 0 }, { x: 1, y: 0 }];
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  asked.length = 0;
});

describe('the in-the-hoop construction', () => {
  it('asks for the seam and cut always, the fix line only when offset, the folds only for envelopes', () => {
    const parts = (params: IthParams) => constructionRequests(squarePath(0, 0, 10), params).map((r) => r.part);
    expect(parts(POUCH)).toEqual(['seam', 'cut', 'front']);
    expect(parts({ ...POUCH, frontSeamOffsetMm: 0 })).toEqual(['seam', 'cut']);
    expect(parts({ ...POUCH, kind: 'envelope' })).toEqual(['seam', 'cut', 'front', 'folds']);
  });

  it('keeps answers per path, so a second selection shows them at once', async () => {
    const path = squarePath(0, 0, 10);
    const answered = vi.fn();
    askIthConstruction(path, POUCH, answered);
    expect(ithConstructionOf(path, POUCH).pending).toEqual(new Set(['seam', 'cut', 'front']));
    asked[0]!.resolve([line]);
    asked[1]!.resolve({ rings: [line] });
    asked[2]!.reject(new JobCancelled());
    await settle();
    expect(answered).toHaveBeenCalledTimes(3);
    const known = ithConstructionOf(path, POUCH);
    expect(known.seam).toEqual({ lines: [line] });
    expect(known.cut).toEqual({ lines: [line] });
    // A cancelled request leaves its part unknown, to be asked again.
    expect(known.pending).toEqual(new Set(['front']));
    asked.length = 0;
    askIthConstruction(path, POUCH, answered);
    expect(asked.map((a) => a.kind)).toEqual(['front']);
    // The same outline in another record is another path: asked afresh.
    askIthConstruction(squarePath(0, 0, 10), POUCH, answered);
    expect(asked).toHaveLength(4);
  });

  it('shows the last answer faded while a changed key waits, and drops the oldest key past the limit', async () => {
    const path = squarePath(0, 0, 10);
    const withOpening = (lengthMm: number): IthParams => ({ ...POUCH, openings: [{ ring: 0, position: 0.5, lengthMm, purpose: 'turn' }] });
    for (let i = 0; i <= KEYS_PER_PATH; i++) {
      asked.length = 0;
      askIthConstruction(path, withOpening(1 + i), () => {});
      asked.find((a) => a.kind === 'seam')!.resolve([[{ x: i, y: 0 }]]);
      await settle();
    }
    const next = ithConstructionOf(path, withOpening(100));
    expect(next.pending.has('seam')).toBe(true);
    expect(next.seam).toEqual({ lines: [[{ x: KEYS_PER_PATH, y: 0 }]] });
    expect(ithConstructionOf(path, withOpening(2)).pending.has('seam')).toBe(false);
    expect(ithConstructionOf(path, withOpening(1)).pending.has('seam')).toBe(true);
  });

  it('reads refusals as the Part names them and releases what still runs', async () => {
    const path = squarePath(0, 0, 10);
    const envelope = { ...POUCH, kind: 'envelope' } as IthParams;
    const release = askIthConstruction(path, envelope, () => {});
    asked[0]!.reject(new CalculationError('x', { stage: 'ith-seam', messageKey: 'ith.error.closed' }));
    asked[1]!.reject(new Error('offset failed'));
    asked[3]!.resolve([line, line, line]);
    await settle();
    release();
    const known = ithConstructionOf(path, envelope);
    expect(known.seam).toEqual({ lines: [], error: 'ith.error.closed' });
    expect(known.cut).toEqual({ lines: [], error: 'invalid' });
    expect(known.folds).toEqual({ folds: [line, line, line], invalid: true });
    expect(asked[2]!.released).toBe(true);

    const other = squarePath(5, 5, 10);
    askIthConstruction(other, POUCH, () => {});
    asked[4]!.reject(new Error('worker crashed'));
    await settle();
    expect(ithConstructionOf(other, POUCH).seam).toEqual({ lines: [], error: 'ith.error.opening' });
  });
});
