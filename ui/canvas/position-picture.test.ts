import { describe, expect, it } from 'vitest';
import type { OwnerRange, StitchPlan } from '../model/plan';
import { positionInstances, positionRuns, shiftArrows } from './position-picture';

type Cmd = 'stitch' | 'jump' | 'trim' | 'colorChange' | 'end';
const at = (cmd: Cmd, x: number, y = 0) => ({ cmd, x, y });

// a: three stitches in red, a jump, b: two stitches in red, a colour change, c: two stitches in blue.
const PLAN = {
  stitches: [at('stitch', 0), at('stitch', 1), at('stitch', 2), at('jump', 5), at('stitch', 5), at('stitch', 6), at('colorChange', 6), at('stitch', 8), at('stitch', 9, 1)],
  threadOrder: [{ id: 'r', hex: '#ff0000', name: 'R' }, { id: 'b', hex: '#000080', name: 'B' }],
  stopHints: [],
  stats: {},
  positionCompensation: {
    modelVersion: 1,
    objects: [
      { objectId: 'a', maxShiftMm: 0, from: { x: 1, y: 1 }, to: { x: 1, y: 1 } },
      { objectId: 'b', maxShiftMm: 0.3, from: { x: 5, y: 0 }, to: { x: 5, y: 0.3 } },
      { objectId: 'c', maxShiftMm: 0.2, from: { x: 8, y: 0 }, to: { x: 8.2, y: 0 } },
    ],
  },
} as unknown as StitchPlan;
const OWNERS: OwnerRange[] = [
  { start: 0, end: 3, objectId: 'a' },
  { start: 3, end: 6, objectId: 'b' },
  { start: 7, end: 9, objectId: 'c' },
];

describe('the whole-plan picture', () => {
  it('draws every stitch step, shaded, later ones in front, and leaves hidden objects out', () => {
    const all = positionInstances(PLAN, OWNERS, new Set());
    expect(all.count).toBe(4);
    expect(Array.from(all.depth)).toEqual([0.07, 0.07 + 0.85 / 3, 0.07 + 0.85 * 2 / 3, 0.92].map(Math.fround));
    // Shaded by 1 + 0.05 sin(0.9 a + 1.7), a the midpoint across the step; full red stays clamped at 1.
    expect(all.cols[0]).toBe(1);
    const across = (8.5 * -1 + 0.5 * 1) / Math.SQRT2;
    expect(all.cols[11]).toBeCloseTo((128 / 255) * (1 + 0.05 * Math.sin(0.9 * across + 1.7)), 6);
    const withoutB = positionInstances(PLAN, OWNERS, new Set(['b']));
    expect(Array.from(withoutB.segs.slice(0, 8))).toEqual([0, 0, 1, 0, 1, 0, 2, 0]);
    expect(Array.from(withoutB.segs.slice(8, 12))).toEqual([8, 0, 9, 1]);
    expect(withoutB.count).toBe(3);
  });

  it('paints runs in thread colours, broken at other commands and other owners', () => {
    const runs = positionRuns(PLAN, OWNERS, new Set());
    expect(runs.map((r) => [r.hex, r.points.map((p) => p.x)])).toEqual([
      ['#ff0000', [0, 1, 2]],
      ['#ff0000', [5, 6]],
      ['#000080', [8, 9]],
    ]);
    const sameCommands = positionRuns(PLAN, [{ start: 0, end: 2, objectId: 'a' }, { start: 2, end: 6, objectId: 'x' }], new Set(['c']));
    expect(sameCommands.map((r) => r.points.map((p) => p.x))).toEqual([[0, 1], [5, 6], [8, 9]]);
  });
});

describe('the shift arrows', () => {
  const identity = (p: { x: number; y: number }) => ({ x: p.x * 10, y: p.y * 10 });

  it('point 20 px the way each moved object went, with a head at ±0.5 rad', () => {
    const arrows = shiftArrows(PLAN, [], identity);
    expect(arrows.map((a) => a.objectId)).toEqual(['b', 'c']); // a did not move
    const [down, right] = arrows;
    expect(down!.tail).toEqual({ x: 50, y: 0 });
    expect(down!.tip.x).toBeCloseTo(50, 9);
    expect(down!.tip.y).toBeCloseTo(20, 9);
    expect(right!.tip).toEqual({ x: 100, y: 0 });
    const [h1, h2] = right!.head;
    expect(h1.x).toBeCloseTo(100 - 5 * Math.cos(0.5), 9);
    expect(h1.y).toBeCloseTo(-5 * Math.sin(0.5), 9);
    expect(h2.y).toBeCloseTo(5 * Math.sin(0.5), 9);
  });

  it('show only the selected objects while something is selected, and nothing without a report', () => {
    expect(shiftArrows(PLAN, ['c', 'a'], identity).map((a) => a.objectId)).toEqual(['c']);
    expect(shiftArrows({ ...PLAN, positionCompensation: undefined }, [], identity)).toEqual([]);
  });
});
