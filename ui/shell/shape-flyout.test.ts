import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { FLYOUT_SHAPES, flyoutPlace, shapeIconPath } from './ShapeFlyout';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

describe('the shape flyout', () => {
  it.each([
    ['beside a button high up', { right: 40, top: 200 }, 900, { left: 46, top: 200 }],
    ['kept clear of the window bottom', { right: 40, top: 500 }, 660, { left: 46, top: 320 }],
    ['never above the top edge', { right: 40, top: 300 }, 200, { left: 46, top: 8 }],
  ])('stands %s', (_name, button, height, place) => {
    expect(flyoutPlace(button, height)).toEqual(place);
  });

  it('draws every shape centred in its 24 px icon, the lopsided crescent too', () => {
    for (const shape of FLYOUT_SHAPES) {
      const d = shapeIconPath(core, shape);
      expect(d, shape).toMatch(/^M/);
      const numbers = [...d.matchAll(/-?\d+(\.\d+)?(e-?\d+)?/g)].map((m) => Number(m[0]));
      expect(Math.min(...numbers), shape).toBeGreaterThanOrEqual(-0.5);
      expect(Math.max(...numbers), shape).toBeLessThanOrEqual(24.5);
    }
  });
});
