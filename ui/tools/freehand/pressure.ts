// The pen pressure samples of one freehand stroke, kept for the satin width
// profile that core makes of them when the stroke ends.
import type { Point } from '../../model/path';
import type { PressureSample } from '../../engine/operations/geometry';

export const MAX_PRESSURE_SAMPLES = 8192;
const SAME_POINT_MM = 0.0001;

export interface PressureRecord {
  readonly samples: PressureSample[];
  /** The device reports real pressure, not only the 0.5 of a pressed button. */
  supported: boolean;
}

export enum PressureDrawing {
  Off,
  On,
}

/** A record only for a pen with pressure drawing on; the first sample is in it. */
export function startPressure(pointerType: string | undefined, drawing: PressureDrawing, p: Point, pressure: number | undefined): PressureRecord | null {
  if (pointerType !== 'pen' || drawing !== PressureDrawing.On) return null;
  const record: PressureRecord = { samples: [], supported: false };
  addPressureSample(record, p, pressure);
  return record;
}

export function addPressureSample(record: PressureRecord, p: Point, pressure: number | undefined): void {
  if (typeof pressure !== 'number' || !(pressure >= 0 && pressure <= 1) || !Number.isFinite(p.x) || !Number.isFinite(p.y)) return;
  if (pressure > 0 && Math.abs(pressure - 0.5) > 0.01) record.supported = true;
  const { samples } = record;
  const last = samples.at(-1);
  const sample = { p: { x: p.x, y: p.y }, pressure };
  if (last && Math.hypot(last.p.x - p.x, last.p.y - p.y) <= SAME_POINT_MM) samples[samples.length - 1] = sample;
  else samples.push(sample);
  if (samples.length > MAX_PRESSURE_SAMPLES) {
    const kept = samples.filter((_, i) => i % 2 === 0 || i === samples.length - 1);
    samples.splice(0, samples.length, ...kept);
  }
}
