// The box a drag spans: from the press to the pointer, or centred on the
// press with Alt; Shift keeps the given width-to-height aspect.
import type { Point } from '../../model/path';
import type { ShapeBox } from '../../engine/operations/files';

export enum AspectLock {
  Free,
  Kept,
}

export enum BoxOrigin {
  Corner,
  Centre,
}

export function dragBox(start: Point, end: Point, lock: AspectLock, origin: BoxOrigin, aspect: number): ShapeBox | null {
  let dx = end.x - start.x;
  let dy = end.y - start.y;
  if (lock === AspectLock.Kept) {
    const a = aspect > 0 ? aspect : 1;
    const d = Math.max(Math.abs(dy), Math.abs(dx) / a);
    dx = (dx < 0 ? -1 : 1) * d * a;
    dy = (dy < 0 ? -1 : 1) * d;
  }
  const scale = origin === BoxOrigin.Centre ? 2 : 1;
  const w = Math.abs(dx) * scale;
  const h = Math.abs(dy) * scale;
  if (w < 0.000001 || h < 0.000001) return null;
  if (origin === BoxOrigin.Centre) return { x: start.x - w / 2, y: start.y - h / 2, w, h };
  return { x: Math.min(start.x, start.x + dx), y: Math.min(start.y, start.y + dy), w, h };
}
