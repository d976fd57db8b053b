/**
 * The mapping between design millimetres and canvas pixels and the rules by
 * which it changes: fits, zoom about a point, keeping a point in view, the
 * quarter-turned view, snapping, the Shift angle constraint and ruler ticks.
 * Everything here is plain arithmetic over values; the view store holds the
 * state and `applyCanvasMeasure` / `applyDesignFit` decide which rule a
 * change takes.
 *
 *   const view = hoopFit({ width: 800, height: 600 }, hoop, 0); // {scale 5.2, tx 400, ty 300}
 *   const closer = zoomAt(view, fitScale, 1.25, pointer);
 */
import type { Box, Point } from '../model/path';
import type { Viewport } from '../editor/view-store';

export interface CanvasSize {
  readonly width: number;
  readonly height: number;
}

export interface HoopSize {
  readonly widthMm: number;
  readonly heightMm: number;
}

/** Pixels kept free on every side of a fit. */
export const FIT_MARGIN_PX = 40;
export const MIN_AREA_PX = 10;
export const MIN_SCALE = 0.01;
export const ZOOM_MIN = 0.1;
export const ZOOM_MAX = 20;
export const RULER_BAND_PX = 22;
export const KEEP_IN_VIEW_PX = 48;
export const SNAP_MM = 0.5;

/** Width and height swap on odd quarter turns: the drawing area lies across the element. */
export function turnedSize(size: CanvasSize, quarters: number): CanvasSize {
  return quarters % 2 === 1 ? { width: size.height, height: size.width } : size;
}

const available = (side: number) => Math.max(MIN_AREA_PX, side - 2 * FIT_MARGIN_PX);

/** The hoop fit: the hoop centre (the design origin) at the centre of the (turned) canvas. */
export function hoopFit(canvas: CanvasSize, hoop: HoopSize, quarters = 0): Viewport {
  const { width, height } = turnedSize(canvas, quarters);
  const scale = Math.max(
    MIN_SCALE,
    Math.min(available(width) / Math.max(1, hoop.widthMm), available(height) / Math.max(1, hoop.heightMm)),
  );
  return { scale, tx: width / 2, ty: height / 2 };
}

/** Fits a region of the design into the canvas, its centre at the canvas centre. */
export function regionFit(canvas: CanvasSize, box: Box): Viewport {
  const w = Math.max(1, box.maxX - box.minX);
  const h = Math.max(1, box.maxY - box.minY);
  const scale = Math.max(MIN_SCALE, Math.min(available(canvas.width) / w, available(canvas.height) / h));
  const cx = (box.minX + box.maxX) / 2;
  const cy = (box.minY + box.maxY) / 2;
  return { scale, tx: canvas.width / 2 - cx * scale, ty: canvas.height / 2 - cy * scale };
}

export function clampScale(scale: number, fitScale: number): number {
  return Math.min(ZOOM_MAX * fitScale, Math.max(ZOOM_MIN * fitScale, scale));
}

/** Zooms by `factor` about the pixel `at`, which keeps the design point under it. */
export function zoomAt(view: Viewport, fitScale: number, factor: number, at: Point): Viewport {
  const scale = clampScale(view.scale * factor, fitScale);
  const k = scale / view.scale;
  return { scale, tx: at.x - (at.x - view.tx) * k, ty: at.y - (at.y - view.ty) * k };
}

/** The zoom factor of one wheel event. */
export function wheelFactor(deltaY: number): number {
  return Math.exp(-deltaY * 0.0015);
}

export function panBy(view: Viewport, dx: number, dy: number): Viewport {
  return { scale: view.scale, tx: view.tx + dx, ty: view.ty + dy };
}

export const toCanvas = (view: Viewport, p: Point): Point => ({ x: p.x * view.scale + view.tx, y: p.y * view.scale + view.ty });
export const toDesign = (view: Viewport, q: Point): Point => ({ x: (q.x - view.tx) / view.scale, y: (q.y - view.ty) / view.scale });

/**
 * Keeps a design point in view: unchanged while its pixel lies at least
 * min(48, W/2, H/2) inside every edge, else moved (same scale) to the centre.
 */
export function keepInView(view: Viewport, canvas: CanvasSize, p: Point): Viewport {
  const r = Math.min(KEEP_IN_VIEW_PX, canvas.width / 2, canvas.height / 2);
  const q = toCanvas(view, p);
  const inside = q.x >= r && q.y >= r && q.x <= canvas.width - r && q.y <= canvas.height - r;
  if (inside) return view;
  return { scale: view.scale, tx: canvas.width / 2 - p.x * view.scale, ty: canvas.height / 2 - p.y * view.scale };
}

/** Turns a screen vector by the view's quarter turns into drawing-area directions. */
export function turnVector(v: Point, quarters: number): Point {
  switch (((quarters % 4) + 4) % 4) {
    case 1:
      return { x: -v.y, y: v.x };
    case 2:
      return { x: -v.x, y: -v.y };
    case 3:
      return { x: v.y, y: -v.x };
    default:
      return { x: v.x, y: v.y };
  }
}

/** A pointer position on the (turned) element to a point of the unturned drawing area. */
export function elementToDrawing(p: Point, element: CanvasSize, quarters: number): Point {
  const area = turnedSize(element, quarters);
  const v = turnVector({ x: p.x - element.width / 2, y: p.y - element.height / 2 }, quarters);
  return { x: area.width / 2 + v.x, y: area.height / 2 + v.y };
}

/** The inverse of `elementToDrawing`, for labels that must stay upright. */
export function drawingToElement(p: Point, element: CanvasSize, quarters: number): Point {
  const area = turnedSize(element, quarters);
  const v = turnVector({ x: p.x - area.width / 2, y: p.y - area.height / 2 }, 4 - (quarters % 4));
  return { x: element.width / 2 + v.x, y: element.height / 2 + v.y };
}

export type AlignDirection = 'left' | 'centerH' | 'right' | 'top' | 'middle' | 'bottom';

const ALIGN_BY_QUARTER: Readonly<Record<AlignDirection, readonly AlignDirection[]>> = {
  left: ['left', 'top', 'right', 'bottom'],
  centerH: ['centerH', 'middle', 'centerH', 'middle'],
  right: ['right', 'bottom', 'left', 'top'],
  top: ['top', 'right', 'bottom', 'left'],
  middle: ['middle', 'centerH', 'middle', 'centerH'],
  bottom: ['bottom', 'left', 'top', 'right'],
};

/** An alignment named as seen in the turned view, as the design direction the store takes. */
export function designAlign(seen: AlignDirection, quarters: number): AlignDirection {
  return ALIGN_BY_QUARTER[seen][((quarters % 4) + 4) % 4]!;
}

/** Distribution axes and mirror directions swap on odd quarter turns. */
export function designAxis<A extends 'h' | 'v' | 'horizontal' | 'vertical'>(seen: A, quarters: number): A {
  if (quarters % 2 === 0) return seen;
  const swap: Record<string, string> = { h: 'v', v: 'h', horizontal: 'vertical', vertical: 'horizontal' };
  return swap[seen] as A;
}

export enum Snapping {
  /** Coordinates near the hoop's centre lines stick to them. */
  On,
  Off,
}

/** Each coordinate within 0.5 mm of zero becomes exactly 0 while snapping is on. */
export function snapPoint(p: Point, snapping: Snapping): Point {
  if (snapping === Snapping.Off) return p;
  const snap = (v: number) => (Math.abs(v) <= SNAP_MM ? 0 : v);
  return { x: snap(p.x), y: snap(p.y) };
}

/** Snaps a dragged delta by snapping the dragged point and correcting the delta alike. */
export function snapDelta(origin: Point, delta: Point, snapping: Snapping): Point {
  const moved = { x: origin.x + delta.x, y: origin.y + delta.y };
  const snapped = snapPoint(moved, snapping);
  return { x: delta.x + (snapped.x - moved.x), y: delta.y + (snapped.y - moved.y) };
}

/** The Shift constraint: same length, angle rounded to a multiple of 45°. */
export function constrainAngle(anchor: Point, pointer: Point): Point {
  const dx = pointer.x - anchor.x;
  const dy = pointer.y - anchor.y;
  const length = Math.hypot(dx, dy);
  if (length < 1e-9) return pointer;
  const step = Math.PI / 4;
  const angle = Math.round(Math.atan2(dy, dx) / step) * step;
  return { x: anchor.x + Math.cos(angle) * length, y: anchor.y + Math.sin(angle) * length };
}

export interface RulerTick {
  readonly mm: number;
  readonly px: number;
  readonly major: boolean;
}

export interface RulerSteps {
  readonly minor: number;
  readonly major: number;
}

export function rulerSteps(scale: number): RulerSteps {
  const minor = [1, 5, 10, 50].find((step) => step * scale >= 5) ?? 50;
  const major = [5, 10, 50, 100, 500, 1000].find((step) => step % minor === 0 && step * scale >= 40) ?? 1000;
  return { minor, major };
}

export enum RulerDirection {
  /** Pixels grow with millimetres. */
  Forward,
  /** A ruler of a turned view: pixels fall as millimetres grow. */
  Reversed,
}

/**
 * Ticks over the visible millimetre range [fromMm, toMm]; `offset` is the
 * pixel of 0 mm. The range is widened by 1e-9 so ticks on its ends count.
 */
export function rulerTicks(scale: number, offset: number, fromMm: number, toMm: number, direction = RulerDirection.Forward): RulerTick[] {
  const { minor, major } = rulerSteps(scale);
  const lo = Math.min(fromMm, toMm) - 1e-9;
  const hi = Math.max(fromMm, toMm) + 1e-9;
  const every = major / minor;
  const ticks: RulerTick[] = [];
  for (let i = Math.ceil(lo / minor); i * minor <= hi; i += 1) {
    const mm = i * minor;
    const px = direction === RulerDirection.Forward ? offset + mm * scale : offset - mm * scale;
    ticks.push({ mm, px, major: ((i % every) + every) % every === 0 });
  }
  return ticks;
}

/** What the fit rules need of the view store. */
export interface FitState {
  readonly viewport: Viewport;
  readonly fitScale: number;
  readonly userView: boolean;
}

export interface FitChange {
  readonly viewport: Viewport;
  readonly fitScale: number;
  /** False when the fit was applied (the view is no longer the user's). */
  readonly userView: boolean;
}

export type CanvasEvent =
  /** The canvas measured for the first time, the hoop size changed or the view turned. */
  | { readonly kind: 'measured' | 'hoop' | 'turned' }
  /** The canvas changed size; `windowResized` tells a window resize from a panel opening or closing. */
  | { readonly kind: 'resized'; readonly from: CanvasSize; readonly windowResized: boolean; readonly turned: boolean };

/**
 * Which view a canvas event leaves: a user's view stays (only the fit scale
 * follows) unless a resize comes with a turn or, for an automatic view, with
 * a new window size.
 */
export function refit(state: FitState, canvas: CanvasSize, hoop: HoopSize, quarters: number, event: CanvasEvent): FitChange {
  const fit = hoopFit(canvas, hoop, quarters);
  if (event.kind !== 'resized') {
    return state.userView ? { ...state, fitScale: fit.scale } : { viewport: fit, fitScale: fit.scale, userView: false };
  }
  if (!event.turned && (!event.windowResized || state.userView)) {
    // The design keeps its place relative to the canvas centre.
    const from = turnedSize(event.from, quarters);
    const to = turnedSize(canvas, quarters);
    const viewport = panBy(state.viewport, (to.width - from.width) / 2, (to.height - from.height) / 2);
    return { viewport, fitScale: fit.scale, userView: state.userView };
  }
  return { viewport: fit, fitScale: fit.scale, userView: false };
}

/** The box of two boxes, either possibly absent. */
export function unionBox(a: Box | null, b: Box | null): Box | null {
  if (!a) return b;
  if (!b) return a;
  return { minX: Math.min(a.minX, b.minX), minY: Math.min(a.minY, b.minY), maxX: Math.max(a.maxX, b.maxX), maxY: Math.max(a.maxY, b.maxY) };
}

export const hoopBox = (hoop: HoopSize): Box => ({
  minX: -hoop.widthMm / 2,
  minY: -hoop.heightMm / 2,
  maxX: hoop.widthMm / 2,
  maxY: hoop.heightMm / 2,
});

/**
 * A design loaded or opened: the region fit of the hoop (or the multi-hoop
 * layout's outer frame) and every object, with the hoop fit's scale as fit scale.
 */
export function designFit(canvas: CanvasSize, hoop: HoopSize, quarters: number, frame: Box | null, objects: Box | null): FitChange {
  const region = unionBox(frame ?? hoopBox(hoop), objects)!;
  return { viewport: regionFit(turnedSize(canvas, quarters), region), fitScale: hoopFit(canvas, hoop, quarters).scale, userView: false };
}

/** Fit selection: a user view whose scale stays within the zoom range. */
export function selectionFit(canvas: CanvasSize, quarters: number, fitScale: number, selection: Box): Viewport {
  const area = turnedSize(canvas, quarters);
  const fit = regionFit(area, selection);
  const scale = clampScale(fit.scale, fitScale);
  const cx = (selection.minX + selection.maxX) / 2;
  const cy = (selection.minY + selection.maxY) / 2;
  return { scale, tx: area.width / 2 - cx * scale, ty: area.height / 2 - cy * scale };
}

/** Turning the view a quarter counter-clockwise. */
export const turnedCounterClockwise = (quarters: number) => (quarters + 3) % 4;

export interface FingerPair {
  readonly a: Point;
  readonly b: Point;
}

/**
 * A two-finger step on the element: pans by the move of the fingers'
 * midpoint and zooms by the ratio of their distances about it, both seen
 * through the view's quarter turns.
 */
export function pinchStep(view: Viewport, fitScale: number, element: CanvasSize, quarters: number, before: FingerPair, after: FingerPair): Viewport {
  const mid = (pair: FingerPair) => elementToDrawing({ x: (pair.a.x + pair.b.x) / 2, y: (pair.a.y + pair.b.y) / 2 }, element, quarters);
  const from = mid(before);
  const to = mid(after);
  const spread = (pair: FingerPair) => Math.hypot(pair.b.x - pair.a.x, pair.b.y - pair.a.y);
  const panned = panBy(view, to.x - from.x, to.y - from.y);
  const ratio = spread(before) > 0 ? spread(after) / spread(before) : 1;
  return zoomAt(panned, fitScale, ratio, to);
}
