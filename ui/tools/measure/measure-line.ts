// What the measuring tape reads between two points.
import type { Point } from '../../model/path';

export interface Measurement {
  readonly dist: number;
  readonly dx: number;
  readonly dy: number;
  /** Degrees, upwards positive, −180…180. */
  readonly angle: number;
  /** Running stitches the distance takes at each step length. */
  readonly stitches: readonly number[];
}

export function measureLine(a: Point, b: Point, steps: readonly number[] = [3, 4]): Measurement {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const dist = Math.hypot(dx, dy);
  const angle = dist === 0 ? 0 : (Math.atan2(-dy, dx) * 180) / Math.PI;
  return { dist, dx, dy, angle, stitches: steps.map((step) => (dist === 0 ? 0 : Math.ceil(dist / step))) };
}
