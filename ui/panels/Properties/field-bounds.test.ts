// Every number field of the mode sections against the stitch parameters as
// core validates them: each field's key is one the record keeps, both ends
// of its range pass the validator unchanged, and typed text beyond the ends
// is clamped onto them by the number field.
import { beforeAll, describe, expect, it } from 'vitest';
import { typedValue } from '../../controls/number-text';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { StitchMode } from '../../model/stitch-params';
import { overlapFraction, overlapMm } from './GradientControls';
import { APPLIQUE_FIELDS, type FieldSpec, FILL_FIELDS, GRADIENT_OVERLAP_MM, POSITION_FIELDS, QUILT_FIELDS, RUNNING_FIELDS, SATIN_FIELDS } from './field-specs';
import { mergeParams } from './panel-edits';
import { TURN_FLAT } from '../../editor/store/testing';
import { ITH_FIELDS } from './field-specs';
import { fallbackOpening, openingPercent, ringLength } from './IthSection';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

type Row = readonly [StitchMode, FieldSpec];
const rows = (mode: StitchMode, fields: Readonly<Record<string, FieldSpec>>): Row[] => Object.values(fields).map((f) => [mode, f] as const);

const PARAM_FIELDS: readonly Row[] = [
  ...rows('fill', FILL_FIELDS),
  ...rows('quilt', QUILT_FIELDS),
  ...rows('satin', SATIN_FIELDS),
  ...rows('running', RUNNING_FIELDS),
  ...rows('applique', APPLIQUE_FIELDS),
];

// Keys the record keeps only beside another: the gap belongs to redwork routes.
const CONTEXT: Readonly<Record<string, Readonly<Record<string, unknown>>>> = { redworkGapMm: { route: 'redwork' } };

describe('the mode sections’ number fields', () => {
  it.each(PARAM_FIELDS.map(([mode, f]) => [`${mode} ${f.key}`, mode, f] as const))('%s keeps both ends of its range', (_name, mode, field) => {
    for (const end of [field.min, field.max]) {
      const written = mergeParams(core.defaultStitchParams(mode), { ...CONTEXT[field.key], [field.key]: end });
      const stored = core.validateStitchParams(written, 'object 1') as unknown as Record<string, unknown>;
      expect(stored[field.key]).toBe(end);
    }
  });

  it.each(PARAM_FIELDS.map(([mode, f]) => [`${mode} ${f.key}`, f] as const))('%s clamps typed text beyond its range onto the ends', (_name, field) => {
    expect(typedValue(String(field.max + 1000), 'en', field.min, field.max)).toBe(field.max);
    expect(typedValue(String(field.min - 1000), 'en', field.min, field.max)).toBe(field.min);
    expect(typedValue('abc', 'en', field.min, field.max)).toBeNull();
  });

  it('puts the steps on the grid of the shown decimals', () => {
    for (const [, field] of PARAM_FIELDS) expect(Math.round(field.step * 10 ** field.digits) / 10 ** field.digits).toBe(field.step);
  });

  it('runs the gradient overlap slider from 0.8 mm to 3.4 mm, both kept by the validator, and shows 1.7 mm when unset', () => {
    expect([overlapMm(0), overlapMm(1)]).toEqual([GRADIENT_OVERLAP_MM.min, GRADIENT_OVERLAP_MM.max]);
    expect(overlapMm(overlapFraction(GRADIENT_OVERLAP_MM.unset))).toBeCloseTo(1.7, 12);
    for (const overlap of [overlapMm(0), overlapMm(1)]) {
      const params = { ...core.defaultStitchParams('fill'), gradient: { colorId: 'b', position: 0.5, width: 0.6, overlapMm: overlap } };
      expect((core.validateStitchParams(params, 'object 1') as { gradient: { overlapMm: number } }).gradient.overlapMm).toBe(overlap);
    }
  });

  it('keeps the position-compensation figures inside what the design accepts', () => {
    for (const end of ['min', 'max'] as const) {
      const setting = { enabled: true, modelVersion: 1, strengthPct: 1, rangeMm: 20, maxShiftMm: 1 } as Record<string, unknown>;
      for (const field of Object.values(POSITION_FIELDS)) setting[field.key] = field[end];
      expect(core.validatePositionCompensation(setting)).toEqual(setting);
    }
  });

  it.each([ITH_FIELDS.stitchLength, ITH_FIELDS.frontSeamOffset, ITH_FIELDS.allowance].map((f) => [f.key, f] as const))(
    'in-the-hoop %s keeps both ends of its range',
    (_key, field) => {
      for (const end of [field.min, field.max]) {
        const stored = core.validateIthParams(mergeParams(TURN_FLAT, { [field.key]: end })) as unknown as Record<string, unknown>;
        expect(stored[field.key]).toBe(end);
      }
    },
  );
});

describe('the openings of an in-the-hoop project', () => {
  it('show their place in whole percent, 100 wrapping to the start', () => {
    expect([openingPercent(0.625), openingPercent(0.999), openingPercent(1)]).toEqual([63, 0, 0]);
  });

  it('start late on the first ring, a quarter of it long and at most 30 mm', () => {
    const square = [{ x: 0, y: 0 }, { x: 20, y: 0 }, { x: 20, y: 20 }, { x: 0, y: 20 }];
    expect(ringLength(square)).toBe(80);
    expect(fallbackOpening(80)).toEqual({ ring: 0, position: 0.625, lengthMm: 20, purpose: 'turn' });
    expect(fallbackOpening(400).lengthMm).toBe(30);
    const params = mergeParams(TURN_FLAT, { openings: [fallbackOpening(80)] });
    expect((core.validateIthParams(params) as unknown as { openings: readonly unknown[] }).openings).toEqual([fallbackOpening(80)]);
  });
});
