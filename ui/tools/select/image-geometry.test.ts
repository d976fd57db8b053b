import { describe, expect, it } from 'vitest';
import type { FrameHandle } from '../../view/selection-frame';
import { scaledImageBox, turnAbout, turnedImage } from './image-geometry';

// A 40 × 20 image with its top-left corner at the origin.
const image = { x: 0, y: 0, w: 40, h: 20 };

describe('the image under a scale drag', () => {
  it.each([
    ['east sets the width and derives the height', 'e', { x: 60, y: 99 }, { x: 0, y: -5, w: 60, h: 30 }],
    ['south sets the height and derives the width', 's', { x: 0, y: 40 }, { x: -20, y: 0, w: 80, h: 40 }],
    ['a corner lets the larger side win', 'se', { x: 50, y: 40 }, { x: 0, y: 0, w: 80, h: 40 }],
    ['west grows away from the east edge', 'nw', { x: -40, y: -10 }, { x: -40, y: -20, w: 80, h: 40 }],
    ['a drag past the anchor still grows away from it', 'e', { x: -30, y: 0 }, { x: 0, y: 2.5, w: 30, h: 15 }],
    ['the width never drops below 5 mm', 'e', { x: 1, y: 0 }, { x: 0, y: 7.5, w: 5, h: 5 }],
  ] as const)('%s', (_name, handle, pointer, box) => {
    expect(scaledImageBox(image, handle as FrameHandle, pointer)).toEqual(box);
  });

  it('reads the pointer in the turned image frame', () => {
    const p = turnAbout({ x: 0, y: 10 }, { x: 0, y: 0 }, -90);
    expect(p.x).toBeCloseTo(10, 9);
    expect(p.y).toBeCloseTo(0, 9);
  });
});

describe('the image turn', () => {
  it.each([
    [350, 20, true, 15],
    [10, -25, true, 345],
    [0, 7.4, true, 0],
    [0, 7.4, false, 7.4],
    [0, 360, false, 0],
  ])('from %s° by %s° (steps %s) is %s°', (from, travel, steps, deg) => {
    expect(turnedImage(from, travel, steps)).toBeCloseTo(deg, 9);
  });
});
