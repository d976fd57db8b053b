import { describe, expect, it } from 'vitest';
import { squarePath } from '../editor/store/testing';
import { coveredOutline } from './cover-arcs';

const corners = (path: ReturnType<typeof coveredOutline>) => path.subpaths.map((s) => [s.closed, s.anchors.map((a) => `${a.p.x},${a.p.y}`)]);

describe("an appliqué outline's covered stretches", () => {
  // Square anchors 0 (0,0), 1 (10,0), 2 (10,10), 3 (0,10).
  it.each([
    ['no gap', [], [[true, ['0,0', '10,0', '10,10', '0,10']]]],
    ['a gap of one side', [{ sub: 0, from: 1, to: 2 }], [[false, ['10,10', '0,10', '0,0', '10,0']]]],
    ['a gap over the seam', [{ sub: 0, from: 3, to: 1 }], [[false, ['10,0', '10,10', '0,10']]]],
    ['two gaps', [{ sub: 0, from: 0, to: 1 }, { sub: 0, from: 2, to: 3 }], [[false, ['10,0', '10,10']], [false, ['0,10', '0,0']]]],
    ["another subpath's gap", [{ sub: 1, from: 0, to: 2 }], [[true, ['0,0', '10,0', '10,10', '0,10']]]],
  ])('%s', (_what, gaps, expected) => {
    expect(corners(coveredOutline(squarePath(0, 0, 10), gaps))).toEqual(expected);
  });
});
