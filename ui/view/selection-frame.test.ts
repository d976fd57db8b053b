import { describe, expect, it } from 'vitest';
import { Aspect, type FrameHandle, Pivot, frameScale, handleCursor, oppositeHandle, outsideHoop, scaledBox } from './selection-frame';

const box = { minX: 0, minY: 0, maxX: 10, maxY: 20 };

describe('scaling by the selection frame', () => {
  const cases: [string, FrameHandle, { x: number; y: number }, Aspect, Pivot, number, number, { x: number; y: number }][] = [
    ['east handle doubles the width about the west edge', 'e', { x: 20, y: 3 }, Aspect.Free, Pivot.OppositeHandle, 2, 1, { x: 0, y: 10 }],
    ['east handle past the west edge mirrors', 'e', { x: -0.05, y: 0 }, Aspect.Free, Pivot.OppositeHandle, -0.01, 1, { x: 0, y: 10 }],
    ['east handle dragged onto the pivot stays at 0.01', 'e', { x: 0, y: 0 }, Aspect.Free, Pivot.OppositeHandle, 0.01, 1, { x: 0, y: 10 }],
    ['north handle leaves x alone', 'n', { x: 99, y: -20 }, Aspect.Free, Pivot.OppositeHandle, 1, 2, { x: 5, y: 20 }],
    ['free corner takes both axes', 'se', { x: 5, y: 40 }, Aspect.Free, Pivot.OppositeHandle, 0.5, 2, { x: 0, y: 0 }],
    ['kept corner projects on the diagonal', 'se', { x: 20, y: 40 }, Aspect.Kept, Pivot.OppositeHandle, 2, 2, { x: 0, y: 0 }],
    ['kept corner off the diagonal', 'se', { x: 10, y: 0 }, Aspect.Kept, Pivot.OppositeHandle, 0.2, 0.2, { x: 0, y: 0 }],
    ['about the centre', 'w', { x: -5, y: 0 }, Aspect.Free, Pivot.Centre, 2, 1, { x: 5, y: 10 }],
    ['a pointer at infinity changes nothing', 'e', { x: Infinity, y: 0 }, Aspect.Free, Pivot.OppositeHandle, 1, 1, { x: 0, y: 10 }],
  ];
  it.each(cases)('%s', (_name, handle, pointer, aspect, pivot, sx, sy, at) => {
    const scale = frameScale(box, handle, pointer, aspect, pivot);
    expect(scale.sx).toBeCloseTo(sx, 9);
    expect(scale.sy).toBeCloseTo(sy, 9);
    expect(scale.pivot).toEqual(at);
  });

  it('keeps factors of a flat selection at 1 where its side has no length', () => {
    const flat = { minX: 0, minY: 5, maxX: 10, maxY: 5 };
    expect(frameScale(flat, 'se', { x: 20, y: 30 }, Aspect.Free, Pivot.OppositeHandle)).toMatchObject({ sx: 2, sy: 1 });
  });

  it('orders the scaled bounds again after a mirror', () => {
    expect(scaledBox(box, { sx: -1, sy: 0.5, pivot: { x: 0, y: 0 } })).toEqual({ minX: -10, minY: 0, maxX: 0, maxY: 10 });
  });

  it('pairs each handle with its opposite and a resize cursor', () => {
    expect(['nw', 'n', 'ne', 'e'].map((h) => oppositeHandle(h as FrameHandle))).toEqual(['se', 's', 'sw', 'w']);
    expect(['se', 'sw', 's', 'w'].map((h) => handleCursor(h as FrameHandle))).toEqual(['nwse-resize', 'nesw-resize', 'ns-resize', 'ew-resize']);
  });
});

describe('bounds outside the hoop', () => {
  it.each([
    ['0.04 mm over the right edge', { minX: 0, minY: 0, maxX: 50.04, maxY: 1 }, false],
    ['0.06 mm over the right edge', { minX: 0, minY: 0, maxX: 50.06, maxY: 1 }, true],
    ['0.06 mm over the top edge', { minX: 0, minY: -40.06, maxX: 1, maxY: 1 }, true],
    ['no bounds', null, false],
  ])('%s', (_name, bounds, outside) => {
    expect(outsideHoop(bounds, 100, 80)).toBe(outside);
  });
});
