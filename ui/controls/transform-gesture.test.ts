import { describe, expect, it } from 'vitest';
import { type Affine, type Modifiers, type Point, applyAffine, beginTransform, transformAt } from './transform-gesture';

const box = { minX: 0, minY: 0, maxX: 10, maxY: 20 };
const none: Modifiers = { shift: false, alt: false };

function expectAffine(actual: Affine, expected: Affine) {
  actual.forEach((value, i) => expect(value).toBeCloseTo(expected[i]!, 9));
}

describe('the transform overlay', () => {
  it('moves by the offset from the press', () => {
    expect(transformAt(beginTransform('move', box, { x: 5, y: 5 }), { x: 7, y: 2 }, none)).toEqual([1, 0, 0, 1, 2, -3]);
  });

  // Grabbing corner 2 (maxX, maxY): the opposite corner (0, 0) stays put unless Alt scales about the centre.
  const scales: [string, Point, Modifiers, Affine][] = [
    ['uniformly by the factor farther from 1', { x: 15, y: 22 }, none, [1.5, 0, 0, 1.5, 0, 0]],
    ['each axis on its own with Shift', { x: 15, y: 22 }, { shift: true, alt: false }, [1.5, 0, 0, 1.1, 0, 0]],
    ['about the centre with Alt', { x: 15, y: 20 }, { shift: true, alt: true }, [2, 0, 0, 1, -5, 0]],
    ['never below 0.05, also when dragged across the origin', { x: -10, y: 10 }, { shift: true, alt: false }, [0.05, 0, 0, 0.5, 0, 0]],
  ];
  it.each(scales)('scales %s', (_, point, modifiers, expected) => {
    expectAffine(transformAt(beginTransform('scale', box, { x: 10, y: 20 }, 2), point, modifiers), expected);
  });

  it('keeps an axis at 1 when the press lies on the origin along it', () => {
    const flat = { minX: 0, minY: 5, maxX: 10, maxY: 5 };
    expectAffine(transformAt(beginTransform('scale', flat, { x: 10, y: 5 }, 2), { x: 20, y: 9 }, { shift: true, alt: false }), [2, 0, 0, 1, 0, 0]);
  });

  it('rotates about the centre, in 15° steps with Shift', () => {
    const start = { x: 15, y: 10 };
    const quarter = transformAt(beginTransform('rotate', box, start), { x: 5, y: 20 }, none);
    const turned = applyAffine(quarter, { x: 10, y: 10 });
    expect(turned.x).toBeCloseTo(5, 9);
    expect(turned.y).toBeCloseTo(15, 9);
    const near = { x: 5 + 10 * Math.cos((20 * Math.PI) / 180), y: 10 + 10 * Math.sin((20 * Math.PI) / 180) };
    const snapped = transformAt(beginTransform('rotate', box, start), near, { shift: true, alt: false });
    expect(Math.atan2(snapped[1], snapped[0]) * (180 / Math.PI)).toBeCloseTo(15, 9);
  });
});
