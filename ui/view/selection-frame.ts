// The selection frame's handles and the scale a handle drag asks for. The
// pivot is the opposite handle (or the centre); a factor never reaches 0, so
// dragging through the pivot mirrors instead of collapsing the selection.
import type { Box, Point } from '../model/path';
import type { DesignObject } from '../model/project';
import type { TransformPreview } from './gesture-store';

export type FrameHandle = 'nw' | 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w';

export const FRAME_HANDLES: readonly FrameHandle[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];

const OPPOSITE: Record<FrameHandle, FrameHandle> = { nw: 'se', n: 's', ne: 'sw', e: 'w', se: 'nw', s: 'n', sw: 'ne', w: 'e' };

export const oppositeHandle = (handle: FrameHandle): FrameHandle => OPPOSITE[handle];

export function handleCursor(handle: FrameHandle): string {
  if (handle === 'nw' || handle === 'se') return 'nwse-resize';
  if (handle === 'ne' || handle === 'sw') return 'nesw-resize';
  return handle === 'n' || handle === 's' ? 'ns-resize' : 'ew-resize';
}

export const isCorner = (handle: FrameHandle) => handle.length === 2;

/** The bounds corner or edge middle a handle names. */
export function handlePoint(box: Box, handle: FrameHandle): Point {
  const x = handle.includes('w') ? box.minX : handle.includes('e') ? box.maxX : (box.minX + box.maxX) / 2;
  const y = handle.includes('n') ? box.minY : handle.includes('s') ? box.maxY : (box.minY + box.maxY) / 2;
  return { x, y };
}

export enum Aspect {
  Free,
  Kept,
}

export enum Pivot {
  OppositeHandle,
  Centre,
}

export interface FrameScale {
  readonly sx: number;
  readonly sy: number;
  readonly pivot: Point;
}

const TINY = 0.000001;
const MIN_FACTOR = 0.01;

function bounded(factor: number): number {
  if (!Number.isFinite(factor)) return 1;
  if (Math.abs(factor) >= MIN_FACTOR) return factor;
  return factor < 0 ? -MIN_FACTOR : MIN_FACTOR;
}

const ratio = (num: number, den: number) => (Math.abs(den) <= TINY ? 1 : num / den);

export function frameScale(box: Box, handle: FrameHandle, pointer: Point, aspect: Aspect, about: Pivot): FrameScale {
  const pivot =
    about === Pivot.Centre ? { x: (box.minX + box.maxX) / 2, y: (box.minY + box.maxY) / 2 } : handlePoint(box, oppositeHandle(handle));
  const h = handlePoint(box, handle);
  if (isCorner(handle) && aspect === Aspect.Kept) {
    const dx = h.x - pivot.x;
    const dy = h.y - pivot.y;
    const length = Math.hypot(dx, dy);
    const s = length <= TINY ? 1 : ((pointer.x - pivot.x) * dx + (pointer.y - pivot.y) * dy) / (length * length);
    const k = bounded(s);
    return { sx: k, sy: k, pivot };
  }
  const takesX = handle !== 'n' && handle !== 's';
  const takesY = handle !== 'e' && handle !== 'w';
  const sx = takesX ? bounded(ratio(pointer.x - pivot.x, h.x - pivot.x)) : 1;
  const sy = takesY ? bounded(ratio(pointer.y - pivot.y, h.y - pivot.y)) : 1;
  return { sx, sy, pivot };
}

/** The bounds scaled about the pivot, ordered again after a mirror. */
export function scaledBox(box: Box, scale: FrameScale): Box {
  const { sx, sy, pivot } = scale;
  const x0 = pivot.x + (box.minX - pivot.x) * sx;
  const x1 = pivot.x + (box.maxX - pivot.x) * sx;
  const y0 = pivot.y + (box.minY - pivot.y) * sy;
  const y1 = pivot.y + (box.maxY - pivot.y) * sy;
  return { minX: Math.min(x0, x1), minY: Math.min(y0, y1), maxX: Math.max(x0, x1), maxY: Math.max(y0, y1) };
}

/** Bounds pass the hoop edge by more than 0.05 mm on some side. */
export function outsideHoop(box: Box | null, widthMm: number, heightMm: number): boolean {
  if (!box) return false;
  const w = widthMm / 2 + 0.05;
  const h = heightMm / 2 + 0.05;
  return box.minX < -w || box.maxX > w || box.minY < -h || box.maxY > h;
}

/** The SVG transform that shows a running move, scale or turn on the selected objects. */
export function previewTransform(preview: TransformPreview | null): string | undefined {
  if (!preview) return undefined;
  if (preview.kind === 'move') return preview.alt ? undefined : `translate(${preview.dx} ${preview.dy})`;
  if (preview.kind === 'rotate') return `rotate(${preview.deg} ${preview.center.x} ${preview.center.y})`;
  const { sx, sy, anchor: a } = preview;
  return `translate(${a.x} ${a.y}) scale(${sx} ${sy}) translate(${-a.x} ${-a.y})`;
}

export interface FrameHandles {
  readonly scale: boolean;
  readonly rotate: boolean;
}

/** Marks alone get no handles; objects read from a stitch file cannot be scaled. */
export function frameHandles(objects: readonly DesignObject[]): FrameHandles {
  const marksOnly = objects.length > 0 && objects.every((o) => o.registration === true);
  return { scale: !marksOnly && !objects.some((o) => o.stitchSource !== undefined), rotate: !marksOnly };
}
