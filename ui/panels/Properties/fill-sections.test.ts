import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { MemoryStorage } from '../../host/testing';
import type { StitchPlan } from '../../model/plan';
import type { FillPattern } from '../../model/stitch-params';
import { lineAngle } from './AngleLinesEditor';
import { listedPatterns, satinSplitMax } from './FillSection';
import { startGradient } from './GradientControls';
import { measuredShift } from './PositionCompensation';
import { BUILTIN_PRESETS, PRESETS_KEY, readPresets, storePresets } from './pull-comp-presets';
import { dialAngle, snapFraction } from './section-controls';

describe('the fill pattern list', () => {
  let core: Core;
  beforeAll(async () => {
    core = await loadCoreFromBytes(readCoreWasm());
  });
  const listed = (current: FillPattern) => listedPatterns(core.fillPatterns(), current).map((p) => p.name);

  it('lists diagonal and wave only while the object already has them', () => {
    expect(listed('standard')).not.toEqual(expect.arrayContaining(['wave']));
    expect(listed('standard')).not.toContain('diagonal');
    expect(listed('wave')).toContain('wave');
    expect(listed('wave')).not.toContain('diagonal');
    expect(listed('standard')).toHaveLength(10);
  });

  it('offers the patterns in the order core lists them, and marks those that cannot take a gradient', () => {
    expect(listed('standard')).toEqual(['standard', 'brick', 'random', 'lanes', 'tile', 'crosshatch', 'contour', 'satin', 'meander', 'chevron']);
    const noGradient = listedPatterns(core.fillPatterns(), 'standard').filter((p) => !p.takesGradient).map((p) => p.name);
    expect(noGradient).toEqual(['crosshatch', 'contour', 'satin', 'chevron']);
  });

  it('bounds the satin split by the longest satin stitch, 20 mm when that setting is not positive', () => {
    expect([satinSplitMax(7), satinSplitMax(0), satinSplitMax(-1)]).toEqual([7, 20, 20]);
  });
});

describe('the fabric presets', () => {
  it.each([
    ['the key is absent', undefined],
    ['the text is not JSON', '{oops'],
    ['the value is not a list', '{"id":"x"}'],
  ])('are the three built-ins when %s', (_case, stored) => {
    const storage = new MemoryStorage(stored === undefined ? {} : { [PRESETS_KEY]: stored });
    expect(readPresets(storage)).toEqual(BUILTIN_PRESETS);
  });

  it('keep an empty list empty, and leave out malformed entries of a stored list', () => {
    const storage = new MemoryStorage({});
    storePresets(storage, []);
    expect(readPresets(storage)).toEqual([]);
    storage.setItem(PRESETS_KEY, JSON.stringify([{ id: 'a', name: 'Jersey', mm: 0.35, pct: 4 }, { id: 'b', name: 'Bad', mm: 'x', pct: 1 }, null]));
    expect(readPresets(storage)).toEqual([{ id: 'a', name: 'Jersey', mm: 0.35, pct: 4 }]);
  });

  it('survive a storage that refuses to be read or written', () => {
    const broken = { getItem: () => { throw new Error('denied'); }, setItem: () => { throw new Error('full'); } };
    expect(readPresets(broken)).toEqual(BUILTIN_PRESETS);
    expect(() => storePresets(broken, [])).not.toThrow();
  });
});

describe('directions and fractions', () => {
  it.each([
    [10, 0, 0],
    [0, -10, 90],
    [-10, 0, 0],
    [10, -10, 45],
    [-10, -10, 135],
    [10, 10, 135],
    [10, -0.1, 1],
  ])('a pointer at (%d, %d) from the dial centre reads %d°', (dx, dy, deg) => {
    expect(dialAngle(dx, dy)).toBe(deg);
  });

  it('keeps the value when the pointer is on the centre itself', () => {
    expect(dialAngle(0, 0)).toBeNull();
  });

  it('names an angle line by its direction with y pointing down', () => {
    expect(lineAngle({ x: 0, y: 0 }, { x: 10, y: -10 })).toBe(45);
    expect(lineAngle({ x: 10, y: -10 }, { x: 0, y: 0 })).toBe(45);
  });

  it('snaps a fraction within 0.035 of one half onto it when asked', () => {
    expect([snapFraction(0.53, true), snapFraction(0.466, true), snapFraction(0.46, true), snapFraction(0.53, false)]).toEqual([0.5, 0.5, 0.46, 0.53]);
  });
});

describe('the measured shift of position compensation', () => {
  const plan = { positionCompensation: { modelVersion: 1, objects: [{ objectId: 'a', maxShiftMm: 0.2 }, { objectId: 'b', maxShiftMm: 0.7 }] } } as unknown as StitchPlan;
  it('is the largest shift of the listed objects, or none when the plan lists none of them', () => {
    expect(measuredShift(plan)).toBe(0.7);
    expect(measuredShift(plan, new Set(['a']))).toBe(0.2);
    expect(measuredShift(plan, new Set(['c']))).toBeNull();
    expect(measuredShift({} as StitchPlan)).toBeNull();
    expect(measuredShift(null)).toBeNull();
  });
});

describe('a gradient switched on', () => {
  let core: Core;
  beforeAll(async () => {
    core = await loadCoreFromBytes(readCoreWasm());
  });

  it('blends towards the first other colour and takes its seed from the object id, so two objects differ', () => {
    const palette = [{ id: 'red' }, { id: 'blue' }];
    const id = '3f1c0a2e-5b6d-4e7f-8a9b-0c1d2e3f4a5b';
    // FNV-1a of the id's UTF-16 units, 1701812607, over 2^32.
    expect(startGradient(core, palette, { id, colorId: 'red' })).toEqual({ colorId: 'blue', position: 0.5, width: 0.6, seed: 1701812607 / 4294967296 });
    expect(startGradient(core, palette, { id: 'other', colorId: 'blue' }).colorId).toBe('red');
    expect(startGradient(core, palette, { id: 'other', colorId: 'red' }).seed).not.toBe(startGradient(core, palette, { id, colorId: 'red' }).seed);
  });
});
