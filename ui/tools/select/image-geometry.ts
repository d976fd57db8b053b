// The background image's box under a scale drag: the anchor (the opposite
// handle) stays, the aspect ratio is kept, and the image never gets smaller
// than 5 mm a side. Worked in the image's own unturned frame.
import { type FrameHandle, handlePoint, isCorner, oppositeHandle } from '../../view/selection-frame';
import type { Box, Point } from '../../model/path';

export interface ImageBox {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

const MIN_MM = 5;

export const imageBoxOf = (b: ImageBox): Box => ({ minX: b.x, minY: b.y, maxX: b.x + b.w, maxY: b.y + b.h });
export const imageCentre = (b: ImageBox): Point => ({ x: b.x + b.w / 2, y: b.y + b.h / 2 });

/** Turns `p` by `deg` about `centre` (screen y downwards, as the canvas turns). */
export function turnAbout(p: Point, centre: Point, deg: number): Point {
  const r = (deg * Math.PI) / 180;
  const dx = p.x - centre.x;
  const dy = p.y - centre.y;
  return { x: centre.x + dx * Math.cos(r) - dy * Math.sin(r), y: centre.y + dx * Math.sin(r) + dy * Math.cos(r) };
}

export function scaledImageBox(orig: ImageBox, handle: FrameHandle, pointer: Point): ImageBox {
  const ratio = orig.h / orig.w;
  const anchor = handlePoint(imageBoxOf(orig), oppositeHandle(handle));
  const wantW = Math.abs(pointer.x - anchor.x);
  const wantH = Math.abs(pointer.y - anchor.y);
  let w: number;
  if (isCorner(handle)) w = Math.max(wantW, wantH / ratio);
  else if (handle === 'e' || handle === 'w') w = wantW;
  else w = wantH / ratio;
  w = Math.max(MIN_MM, w);
  const h = Math.max(MIN_MM, w * ratio);
  // The box grows away from the anchor: west handles leave the east edge in place, and so on.
  const x = handle.includes('w') ? anchor.x - w : handle.includes('e') ? anchor.x : anchor.x - w / 2;
  const y = handle.includes('n') ? anchor.y - h : handle.includes('s') ? anchor.y : anchor.y - h / 2;
  return { x, y, w, h };
}

const STEP_DEG = 15;

/** The turn after a drag: in 15° steps unless stepping is off, within 0 … 360. */
export function turnedImage(origDeg: number, travelDeg: number, stepping: boolean): number {
  const raw = origDeg + travelDeg;
  const deg = stepping ? Math.round(raw / STEP_DEG) * STEP_DEG : raw;
  return ((deg % 360) + 360) % 360;
}
