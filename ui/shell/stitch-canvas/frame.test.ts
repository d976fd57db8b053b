import { describe, expect, it } from 'vitest';
import type { StitchBlock } from '../../engine/operations/files';
import { type Affine, type Bounds, beginTransform, transformAt } from '../../controls/transform-gesture';
import { blockOutlines, blockTransformOf } from './frame';

const box: Bounds = { minX: 10, minY: 20, maxX: 30, maxY: 60 };

describe('reading the frame back as a block transform', () => {
  // Each gesture of the frame's own arithmetic, and a point it must carry where the affine carries it.
  const cases: { name: string; affine: Affine; kind: string }[] = [
    { name: 'a body drag', affine: transformAt(beginTransform('move', box, { x: 15, y: 25 }), { x: 18, y: 21 }, { shift: false, alt: false }), kind: 'move' },
    { name: 'a corner drag', affine: transformAt(beginTransform('scale', box, { x: 10, y: 20 }, 0), { x: 0, y: 0 }, { shift: false, alt: false }), kind: 'scale' },
    { name: 'a corner drag with Shift, one axis kept', affine: transformAt(beginTransform('scale', box, { x: 30, y: 60 }, 2), { x: 50, y: 60 }, { shift: true, alt: false }), kind: 'scale' },
    { name: 'a corner drag with Alt about the centre', affine: transformAt(beginTransform('scale', box, { x: 30, y: 60 }, 2), { x: 25, y: 50 }, { shift: false, alt: true }), kind: 'scale' },
    { name: 'a turn', affine: transformAt(beginTransform('rotate', box, { x: 20, y: 10 }), { x: 40, y: 40 }, { shift: false, alt: false }), kind: 'rotate' },
    // Snapped to 180°: sin(π) is rounding noise, the diagonal −1.
    { name: 'a half turn', affine: transformAt(beginTransform('rotate', box, { x: 20, y: 10 }), { x: 20, y: 70 }, { shift: true, alt: false }), kind: 'rotate' },
  ];
  for (const { name, affine, kind } of cases) {
    it(name, () => {
      const t = blockTransformOf(affine);
      expect(t.kind).toBe(kind);
      for (const p of [{ x: 10, y: 20 }, { x: 30, y: 60 }, { x: -7, y: 3 }]) {
        const want = { x: affine[0] * p.x + affine[2] * p.y + affine[4], y: affine[1] * p.x + affine[3] * p.y + affine[5] };
        let got: { x: number; y: number };
        if (t.kind === 'move') got = { x: p.x + t.dx, y: p.y + t.dy };
        else if (t.kind === 'scale') got = { x: t.center.x + (p.x - t.center.x) * t.fx, y: t.center.y + (p.y - t.center.y) * t.fy };
        else {
          const [cos, sin] = [Math.cos(t.ang), Math.sin(t.ang)];
          const [x, y] = [p.x - t.center.x, p.y - t.center.y];
          got = { x: t.center.x + x * cos - y * sin, y: t.center.y + x * sin + y * cos };
        }
        expect(got.x).toBeCloseTo(want.x, 9);
        expect(got.y).toBeCloseTo(want.y, 9);
      }
    });
  }
});

describe('the outline of a plain block', () => {
  it('follows each stitch run, thinned to at most 2500 points a block with the last point of each run kept', () => {
    const stitches: { x: number; y: number; cmd: 'stitch' | 'jump' }[] = [];
    for (let i = 0; i < 6000; i += 1) stitches.push({ x: i * 0.1, y: 0, cmd: 'stitch' });
    stitches.push({ x: 700, y: 5, cmd: 'jump' }, { x: 700, y: 5, cmd: 'stitch' }, { x: 703, y: 5, cmd: 'stitch' });
    const block: StitchBlock = { id: 'b', color: { id: 'c', name: 'c', hex: '#000000' }, stitches };
    const runs = blockOutlines({ flattenPath: () => [] }, block);
    expect(runs).toHaveLength(2);
    // 6002 stitches: every third point.
    expect(runs[0]!.length).toBeLessThanOrEqual(2001);
    expect(runs[0]!.at(-1)!.x).toBeCloseTo(599.9, 9);
    expect(runs[1]).toEqual([
      { x: 700, y: 5 },
      { x: 703, y: 5 },
    ]);
    const lone: StitchBlock = { ...block, stitches: [{ x: 1, y: 2, cmd: 'stitch' }, { x: 4, y: 6, cmd: 'jump' }] };
    expect(blockOutlines({ flattenPath: () => [] }, lone)).toHaveLength(1);
  });
});
