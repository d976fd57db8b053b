import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { ShapeName } from '../../engine/operations/files';
import { shapeFields } from './ShapeSection';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const BOX = { x: 0, y: 0, w: 30, h: 20 };
const fields = (shape: ShapeName, params: Readonly<Record<string, number>> = {}, box = BOX) =>
  shapeFields(core, { shape, box, params }).map((f) => ({ key: f.key, label: f.label, min: f.min, max: f.max, unit: f.unit, value: f.value }));

describe('the shape parameter fields', () => {
  it('list the parameters in table order with percent, degree and plain count fields', () => {
    expect(fields('star')).toEqual([
      { key: 'points', label: 'shape.points', min: 3, max: 24, unit: undefined, value: 5 },
      { key: 'inner', label: 'shape.inner', min: 5, max: 95, unit: '%', value: 45 },
    ]);
    expect(fields('pie').map((f) => [f.unit, f.min, f.max])).toEqual([['°', 1, 359]]);
    expect(fields('arrow').map((f) => f.label)).toEqual(['shape.thickness', 'shape.head']);
    expect(fields('donut').map((f) => f.label)).toEqual(['shape.hole']);
    expect(fields('rect')).toEqual([]);
    expect(fields('cloud')).toEqual([]);
  });

  it('bound the trapezoid angles by the box and the bubble by half its height', () => {
    const tall = fields('trapezoid', { leftAngle: 10 }, { x: 0, y: 0, w: 10, h: 20 });
    expect(tall.map((f) => [f.key, f.min, f.value])).toEqual([
      ['leftAngle', 77, 77],
      ['rightAngle', 77, 77],
    ]);
    expect(fields('bubble', { thickness: 0.8 })[0]).toMatchObject({ max: 50, value: 50 });
  });

  it('write a typed percentage back as a fraction and a count as it is', () => {
    const [points, inner] = shapeFields(core, { shape: 'star', box: BOX, params: {} });
    expect(inner!.stored(62)).toBe(0.62);
    expect(points!.stored(7)).toBe(7);
  });
});
