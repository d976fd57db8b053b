// The arithmetic of the bad-angle dial: axial angles (0° at 3 o'clock,
// counter-clockwise, modulo 180), the hand a pointer grabs and the zone
// between the two hands.
import type { BadAngle } from '../../model/settings/settings-store';

export type Hand = 'fromDeg' | 'toDeg';

/** Dial geometry in pixels. */
export const DIAL = { size: 132, radius: 44, tickInner: 39, labelRadius: 55, knob: 4.5 } as const;

/** The clock labels of the dial's upper half, by axial angle. */
export const DIAL_TICKS: readonly (readonly [number, string])[] = [
  [0, '3'],
  [30, '2'],
  [60, '1'],
  [90, '12'],
  [120, '11'],
  [150, '10'],
  [180, '9'],
];

const fold = (deg: number) => ((deg % 180) + 180) % 180;

/** The axial angle of a pointer offset (right, up) from the centre, snapped to 5°; the centre itself gives 0. */
export function pointerAngle(right: number, up: number): number {
  if (right === 0 && up === 0) return 0;
  const snapped = Math.round((Math.atan2(up, right) * 180) / Math.PI / 5) * 5;
  return fold(snapped);
}

export function axialDistance(a: number, b: number): number {
  const d = Math.abs(fold(a) - fold(b));
  return Math.min(d, 180 - d);
}

/** The hand nearer to an angle; a tie grabs the start hand. */
export function nearerHand(range: BadAngle, angle: number): Hand {
  return axialDistance(range.toDeg, angle) < axialDistance(range.fromDeg, angle) ? 'toDeg' : 'fromDeg';
}

/** The zone's sweep from the start hand counter-clockwise, in 0..180. */
export function zoneSweep(fromDeg: number, toDeg: number): number {
  const d = (((toDeg - fromDeg) % 360) + 360) % 360;
  return d > 180 ? d - 180 : d;
}

/** A point on the dial at an axial angle and radius, in the dial's own pixels (y down). */
export function dialPoint(deg: number, radius: number): { x: number; y: number } {
  const rad = (deg * Math.PI) / 180;
  const c = DIAL.size / 2;
  return { x: c + radius * Math.cos(rad), y: c - radius * Math.sin(rad) };
}

/** The outline of one zone sector as SVG path data, turned by `turnDeg`. */
export function sectorPath(fromDeg: number, toDeg: number, turnDeg: number): string {
  const sweep = zoneSweep(fromDeg, toDeg);
  const start = dialPoint(fromDeg + turnDeg, DIAL.radius);
  const end = dialPoint(fromDeg + turnDeg + sweep, DIAL.radius);
  const c = DIAL.size / 2;
  // Counter-clockwise on screen is the negative sweep direction of SVG arcs (y points down).
  return `M ${c} ${c} L ${start.x} ${start.y} A ${DIAL.radius} ${DIAL.radius} 0 0 0 ${end.x} ${end.y} Z`;
}
