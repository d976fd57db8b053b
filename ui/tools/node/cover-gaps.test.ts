import { describe, expect, it } from 'vitest';
import { squarePath } from '../../editor/store/testing';
import type { Path } from '../../model/path';
import { coverGapMarks, gapsAfterDelete, gapsAfterInsert } from './cover-gaps';

const ring = (n: number): Path => ({
  subpaths: [{ closed: true, anchors: Array.from({ length: n }, (_, i) => ({ p: { x: i, y: i % 2 }, hIn: null, hOut: null, smooth: false })) }],
});

describe('cover gaps follow the anchors', () => {
  it('count up past an inserted anchor', () => {
    expect(gapsAfterInsert([{ sub: 0, from: 2, to: 5 }, { sub: 0, from: 7, to: 1 }, { sub: 1, from: 3, to: 4 }], 0, 3)).toEqual([
      { sub: 0, from: 2, to: 6 },
      { sub: 0, from: 8, to: 1 },
      { sub: 1, from: 3, to: 4 },
    ]);
  });

  it('lose a gap whose end went and count down past the removed anchors', () => {
    const gaps = [{ sub: 0, from: 3, to: 5 }, { sub: 0, from: 6, to: 8 }];
    expect(gapsAfterDelete(gaps, ring(10), [{ sub: 0, idx: 1 }, { sub: 0, idx: 5 }])).toEqual([{ sub: 0, from: 4, to: 6 }]);
  });

  it('go with a subpath dropped whole, and later subpaths move up', () => {
    const path = { subpaths: [...squarePath(0, 0, 1).subpaths.slice(0, 1), ...ring(6).subpaths] };
    const gaps = [{ sub: 0, from: 0, to: 1 }, { sub: 1, from: 2, to: 4 }];
    expect(gapsAfterDelete(gaps, path, [{ sub: 0, idx: 0 }, { sub: 0, idx: 1 }])).toEqual([{ sub: 0, from: 2, to: 4 }]);
  });
});

describe('cover gap marks', () => {
  const xs = (marks: Path[]) => marks.map((m) => [m.subpaths[0]!.closed, ...m.subpaths[0]!.anchors.map((a) => a.p.x)]);

  it('run from the gap’s first anchor round to its last, across the ring’s start', () => {
    expect(xs(coverGapMarks(ring(10), [{ sub: 0, from: 3, to: 5 }, { sub: 0, from: 9, to: 1 }]))).toEqual([
      [false, 3, 4, 5],
      [false, 9, 0, 1],
    ]);
  });

  it('leave out gaps the stitches ignore', () => {
    const invalid = [{ sub: 1, from: 0, to: 1 }, { sub: 0, from: 2, to: 2 }, { sub: 0, from: 0, to: 10 }, { sub: 0, from: 0.5, to: 2 }];
    expect(coverGapMarks(ring(10), invalid)).toEqual([]);
    expect(coverGapMarks(ring(2), [{ sub: 0, from: 0, to: 1 }])).toEqual([]);
  });
});
