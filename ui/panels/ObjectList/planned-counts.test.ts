import { describe, expect, it } from 'vitest';
import type { StitchPlan } from '../../model/plan';
import { plannedStitchCounts } from './use-stitch-counts';

describe('stitch counts from a compensated plan', () => {
  it('counts only needle penetrations inside each owner range, ranges of one object added', () => {
    const cmds = ['stitch', 'stitch', 'jump', 'stitch', 'trim', 'stitch', 'stitch', 'end'] as const;
    const plan = { stitches: cmds.map((cmd, i) => ({ x: i, y: 0, cmd })) } as unknown as StitchPlan;
    const counts = plannedStitchCounts(plan, [
      { start: 0, end: 3, objectId: 'a' },
      { start: 3, end: 5, objectId: 'b' },
      { start: 5, end: 7, objectId: 'a' },
      // A range past the plan's end is cut at it.
      { start: 6, end: 40, objectId: 'c' },
    ]);
    expect(Object.fromEntries(counts)).toEqual({ a: 4, b: 1, c: 1 });
  });
});
