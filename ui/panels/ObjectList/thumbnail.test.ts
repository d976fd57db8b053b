import { describe, expect, it } from 'vitest';
import { thumbnailViewBox } from './ObjectThumbnail';

describe('object thumbnails', () => {
  it.each([
    // A 10 × 5 box: 0.08 of 10 plus 0.2 on every side.
    ['plain', [{ minX: 0, minY: 0, maxX: 10, maxY: 5 }], 0, 0, '-1 -1 12 7'],
    // Half a 2 mm satin band more on every side.
    ['a band', [{ minX: 0, minY: 0, maxX: 10, maxY: 5 }], 2, 0, '-2 -2 14 9'],
    // A quarter turn about the origin puts the box at x −5 … 0.
    ['turned', [{ minX: 0, minY: 0, maxX: 10, maxY: 5 }], 0, 1, '-6 -1 7 12'],
    // Several objects share the union of their boxes.
    ['several', [{ minX: 0, minY: 0, maxX: 4, maxY: 4 }, null, { minX: 6, minY: 0, maxX: 10, maxY: 5 }], 0, 0, '-1 -1 12 7'],
  ] as const)('frames %s drawing', (_, boxes, reach, quarters, expected) => {
    const box = thumbnailViewBox(boxes, reach, quarters)!.split(' ').map(Number);
    expected.split(' ').map(Number).forEach((v, i) => expect(box[i]).toBeCloseTo(v, 9));
  });

  it('has no frame without a box', () => {
    expect(thumbnailViewBox([null], 0, 0)).toBeNull();
  });
});
