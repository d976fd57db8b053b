import { describe, expect, it } from 'vitest';
import { createGestureStore } from '../../view/gesture-store';
import { at } from '../testing';
import type { ToolContext } from '../tool-context';
import { measureLine } from './measure-line';
import { MeasureTool } from './measure-tool';

describe('measureLine', () => {
  it('reads distance, angle upwards positive and the stitch counts', () => {
    const m = measureLine({ x: 0, y: 0 }, { x: 30, y: -40 });
    expect(m.dist).toBe(50);
    expect(Math.round(m.angle)).toBe(53);
    expect([m.dx, m.dy, ...m.stitches]).toEqual([30, -40, 17, 13]);
  });

  it('reads zeros for a zero length', () => {
    expect(measureLine({ x: 2, y: 2 }, { x: 2, y: 2 })).toEqual({ dist: 0, dx: 0, dy: 0, angle: 0, stitches: [0, 0] });
  });
});

describe('measure tool', () => {
  const tool = () => {
    const gesture = createGestureStore();
    const made = new MeasureTool({ gesture, mmPerPixel: () => 0.1 } as unknown as ToolContext);
    made.enter();
    return { made, measurement: () => gesture.getState().measurement };
  };

  it('keeps the measurement after the release, Shift turning it to 45° steps', () => {
    const t = tool();
    t.made.pointerDown(at(0, 0));
    t.made.pointerMove(at(10, 9, { shift: true }));
    t.made.pointerUp(at(10, 9, { shift: true }));
    const { b } = t.measurement()!;
    expect(b.x).toBeCloseTo(b.y, 6);
    t.made.cancel();
    expect(t.measurement()).toBeNull();
  });

  it('clears on a release within 3 px of the first end', () => {
    const t = tool();
    t.made.pointerDown(at(0, 0));
    t.made.pointerUp(at(0.2, 0.2));
    expect(t.measurement()).toBeNull();
  });
});
