// The arithmetic of dragging the transform overlay's box, corners and rotate
// handle, in millimetres. Affine [a, b, c, d, e, f]: x' = a·x + c·y + e, y' = b·x + d·y + f.
export type Affine = readonly [number, number, number, number, number, number];
export interface Point {
  x: number;
  y: number;
}
export interface Bounds {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}
export type TransformKind = 'move' | 'scale' | 'rotate';
/** The corners in drawing order; the grabbed corner's opposite is two further on. */
export type Corner = 0 | 1 | 2 | 3;

export interface TransformStart {
  kind: TransformKind;
  centre: Point;
  /** The corner opposite the grabbed one (scale only). */
  opposite: Point;
  start: Point;
  distance: number;
  angle: number;
}

export interface Modifiers {
  /** Scale: each axis on its own. Rotate: in 15° steps. */
  shift: boolean;
  /** Scale about the centre instead of the opposite corner. */
  alt: boolean;
}

const MIN_FACTOR = 0.05;
const SAME_PLACE_MM = 1e-6;
const SNAP_DEG = 15;

export function boundsOf(outlines: readonly (readonly Point[])[]): Bounds | null {
  let box: Bounds | null = null;
  for (const line of outlines)
    for (const p of line) {
      if (!box) box = { minX: p.x, minY: p.y, maxX: p.x, maxY: p.y };
      else box = { minX: Math.min(box.minX, p.x), minY: Math.min(box.minY, p.y), maxX: Math.max(box.maxX, p.x), maxY: Math.max(box.maxY, p.y) };
    }
  return box;
}

export function corners(box: Bounds): [Point, Point, Point, Point] {
  return [
    { x: box.minX, y: box.minY },
    { x: box.maxX, y: box.minY },
    { x: box.maxX, y: box.maxY },
    { x: box.minX, y: box.maxY },
  ];
}

export function beginTransform(kind: TransformKind, box: Bounds, start: Point, corner: Corner = 0): TransformStart {
  const centre = { x: (box.minX + box.maxX) / 2, y: (box.minY + box.maxY) / 2 };
  const opposite = corners(box)[((corner + 2) % 4) as Corner];
  const dx = start.x - centre.x;
  const dy = start.y - centre.y;
  return { kind, centre, opposite, start, distance: Math.max(SAME_PLACE_MM, Math.hypot(dx, dy)), angle: Math.atan2(dy, dx) };
}

function axisFactor(point: number, origin: number, start: number): number {
  if (Math.abs(start - origin) <= SAME_PLACE_MM) return 1;
  return Math.max(MIN_FACTOR, (point - origin) / (start - origin));
}

export function transformAt(gesture: TransformStart, point: Point, modifiers: Modifiers): Affine {
  if (gesture.kind === 'move') return [1, 0, 0, 1, point.x - gesture.start.x, point.y - gesture.start.y];
  if (gesture.kind === 'scale') {
    const origin = modifiers.alt ? gesture.centre : gesture.opposite;
    let sx = axisFactor(point.x, origin.x, gesture.start.x);
    let sy = axisFactor(point.y, origin.y, gesture.start.y);
    if (!modifiers.shift) sx = sy = Math.abs(sx - 1) >= Math.abs(sy - 1) ? sx : sy;
    return [sx, 0, 0, sy, origin.x - sx * origin.x, origin.y - sy * origin.y];
  }
  let angle = Math.atan2(point.y - gesture.centre.y, point.x - gesture.centre.x) - gesture.angle;
  if (modifiers.shift) angle = (Math.round((angle * 180) / Math.PI / SNAP_DEG) * SNAP_DEG * Math.PI) / 180;
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  const { x, y } = gesture.centre;
  return [cos, sin, -sin, cos, x - cos * x + sin * y, y - sin * x - cos * y];
}

export function applyAffine(m: Affine, p: Point): Point {
  return { x: m[0] * p.x + m[2] * p.y + m[4], y: m[1] * p.x + m[3] * p.y + m[5] };
}
