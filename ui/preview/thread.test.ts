import { describe, expect, it } from 'vitest';
import { hexChannels, planInstanceBuffers, runInstanceBuffers } from './instance-buffers';
import { instanceRunBounds, instanceRuns, mixHex, threadDetail } from './thread-paint';
import { widthModel } from './thread-renderer';

describe('the thread look', () => {
  it('widens hairlines to 1.15 px with partial coverage and brings in twist and detail with width', () => {
    const cases: [number, { width: number; coverage: number; fineness: number; detail: number }][] = [
      [0.8, { width: 1.15, coverage: 0.8 / 1.15, fineness: 0, detail: 0 }],
      [2.45, { width: 2.45, coverage: 1, fineness: 0.5, detail: 0 }],
      [19, { width: 19, coverage: 1, fineness: 1, detail: 0.5 }],
      [40, { width: 40, coverage: 1, fineness: 1, detail: 1 }],
    ];
    for (const [b, expected] of cases) {
      const look = widthModel(b);
      for (const key of Object.keys(expected) as (keyof typeof expected)[]) expect(look[key], `${b} px ${key}`).toBeCloseTo(expected[key], 9);
    }
  });

  it('picks the 2D detail by scale and mixes only six-digit colours', () => {
    expect([12, 10, 5, 4.5, 3].map(threadDetail)).toEqual(['full', 'full', 'capsules', 'capsules', 'flat']);
    expect(mixHex('#808080', -0.5)).toBe('#404040');
    expect(mixHex('#000000', 0.5)).toBe('#808080');
    expect(mixHex('red', 0.3)).toBe('red');
    expect(hexChannels('#f08')).toEqual([1, 0, 136 / 255]);
    expect(hexChannels('rgb(1,2,3)')).toEqual([0.5, 0.5, 0.5]);
  });
});

describe('instance data', () => {
  it('numbers the depth of plain runs from 0 to 1, a single segment at 0.5', () => {
    const two = runInstanceBuffers([[{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 2, y: 0 }], [{ x: 5, y: 5 }, { x: 6, y: 5 }]], '#ff0000');
    expect(two.count).toBe(3);
    expect([...two.depth]).toEqual([0, 0.5, 1]);
    expect([...two.segs.subarray(8, 12)]).toEqual([5, 5, 6, 5]);
    expect([...two.cols.subarray(0, 3)]).toEqual([1, 0, 0]);
    expect([...runInstanceBuffers([[{ x: 0, y: 0 }, { x: 1, y: 1 }]], '#000000').depth]).toEqual([0.5]);
    expect(runInstanceBuffers([[{ x: 0, y: 0 }]], '#000000').count).toBe(0);
  });

  it('joins touching segments of one colour into runs for the 2D painter', () => {
    const red = runInstanceBuffers([[{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 2, y: 0 }], [{ x: 5, y: 5 }, { x: 5, y: 5 }]], '#ff0000');
    expect(instanceRuns(red)).toEqual([
      { color: '#ff0000', points: [{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 2, y: 0 }] },
      // A stitch in place stays a point: the painter draws it as a dot.
      { color: '#ff0000', points: [{ x: 5, y: 5 }] },
    ]);
    expect(instanceRuns(red, 1, 1)).toEqual([{ color: '#ff0000', points: [{ x: 1, y: 0 }, { x: 2, y: 0 }] }]);
    // The painter's steps find the same cuts without making the points.
    expect(instanceRunBounds(red)).toEqual([0, 2, 3]);
    expect(instanceRunBounds(red, 1, 1)).toEqual([1, 2]);
  });

  it('cuts runs where the painted colour changes, not where the channels differ below what a colour shows', () => {
    // Joined segments along x; each case gives the red channel of each segment.
    const cases: [string, number[]][] = [
      ['equal after rounding to 255ths', [0.5, 0.5001, 0.4995]],
      ['one 255th apart', [0.5, 0.5 + 1 / 255, 0.5]],
      ['clamped below 0 and above 1', [-0.3, 0, 1, 1.7]],
      ['a channel that is no number', [0, Number.NaN, Number.NaN, 0]],
    ];
    for (const [name, reds] of cases) {
      const buffers = {
        segs: Float32Array.from(reds.flatMap((_, k) => [k, 0, k + 1, 0])),
        cols: Float32Array.from(reds.flatMap((r) => [r, 0, 0])),
        depth: new Float32Array(reds.length),
        count: reds.length,
        ranges: new Map(),
      };
      const starts: number[] = [];
      let at = 0;
      for (const run of instanceRuns(buffers)) {
        starts.push(at);
        at += run.points.length - 1;
      }
      expect(instanceRunBounds(buffers), name).toEqual([...starts, reds.length]);
    }
  });
});

describe('the whole plan as instances', () => {
  it('takes only stitch-to-stitch steps, in thread order, later ones deeper', () => {
    const plan = {
      stitches: [
        { x: 0, y: 0, cmd: 'stitch' },
        { x: 1, y: 0, cmd: 'stitch' },
        { x: 5, y: 0, cmd: 'jump' },
        { x: 5, y: 0, cmd: 'colorChange' },
        { x: 5, y: 0, cmd: 'stitch' },
        { x: 5, y: 2, cmd: 'stitch' },
        { x: 6, y: 2, cmd: 'stitch' },
      ],
      threadOrder: [{ hex: '#ff0000' }, { hex: '#0000ff' }],
    };
    const b = planInstanceBuffers(plan);
    expect(b.count).toBe(3);
    expect([...b.steps]).toEqual([0, 0, 1, 1, 1, 1, 2, 3]);
    expect([...b.segs.subarray(4, 8)]).toEqual([5, 0, 5, 2]);
    expect(b.cols[0]! > 0.9 && b.cols[2] === 0).toBe(true);
    expect(b.cols[5]! > 0.9 && b.cols[3] === 0).toBe(true);
    expect(b.depth[0]).toBeCloseTo(0.07, 6);
    expect(b.depth[2]).toBeCloseTo(0.92, 6);
  });
});
