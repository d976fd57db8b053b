import { describe, expect, it } from 'vitest';
import { MAX_PRESSURE_SAMPLES, PressureDrawing, addPressureSample, startPressure } from './pressure';

describe('pressure record', () => {
  it('starts only for a pen with pressure drawing on, holding the first sample', () => {
    expect(startPressure('mouse', PressureDrawing.On, { x: 0, y: 0 }, 0.5)).toBeNull();
    expect(startPressure('pen', PressureDrawing.Off, { x: 0, y: 0 }, 0.7)).toBeNull();
    expect(startPressure('pen', PressureDrawing.On, { x: 0, y: 0 }, 0.7)).toEqual({ samples: [{ p: { x: 0, y: 0 }, pressure: 0.7 }], supported: true });
  });

  it('counts only pressures away from 0.5 as real, ignores bad samples and replaces one at the same point', () => {
    const record = startPressure('pen', PressureDrawing.On, { x: 0, y: 0 }, 0.5)!;
    addPressureSample(record, { x: 1, y: 0 }, 0.505);
    addPressureSample(record, { x: 2, y: 0 }, 0);
    addPressureSample(record, { x: 3, y: 0 }, 1.5);
    addPressureSample(record, { x: Number.NaN, y: 0 }, 0.7);
    expect(record.supported).toBe(false);
    addPressureSample(record, { x: 2.00001, y: 0 }, 0.9);
    expect(record.supported).toBe(true);
    expect(record.samples.map((s) => s.pressure)).toEqual([0.5, 0.505, 0.9]);
  });

  it('halves a record that outgrows its bound, keeping the last sample', () => {
    const record = startPressure('pen', PressureDrawing.On, { x: 0, y: 0 }, 0.6)!;
    for (let i = 1; i <= MAX_PRESSURE_SAMPLES; i++) addPressureSample(record, { x: i, y: 0 }, 0.6);
    expect(record.samples.length).toBe(MAX_PRESSURE_SAMPLES / 2 + 1);
    expect(record.samples.at(-1)!.p.x).toBe(MAX_PRESSURE_SAMPLES);
  });
});
