// Where the region buttons of a connected-shape axis sit: one button per
// region (wedge between two neighbouring mirror rays), just outside the
// hoop frame along the region's middle, clear of the frame, the canvas's
// tool column and bottom bar and of each other. Everything here is in
// upright screen pixels of the canvas element.
//
//   const buttons = placeRegionButtons({ canvas, frame, centre, startAngle, count: 2, sector: 0, locked: false });
//   // later, after a zoom or pan: moveRegionButton(b, anchorNow, newScale / oldScale)
import type { Point } from '../../model/path';

export interface ScreenRect {
  readonly x0: number;
  readonly y0: number;
  readonly x1: number;
  readonly y1: number;
}

export interface RegionButton {
  readonly sector: number;
  readonly x: number;
  readonly y: number;
  /** The box's long side points left of (x, y). */
  readonly lockLeft: boolean;
  /** Where the region's middle ray meets the hoop frame; the button keeps its offset from it. */
  readonly anchor: Point;
}

export interface RegionLayout {
  readonly canvas: { readonly width: number; readonly height: number };
  /** The hoop frame on the screen. */
  readonly frame: ScreenRect;
  /** The axis centre on the screen. */
  readonly centre: Point;
  /** Screen angle (radians) of region 0's first ray; region k starts at startAngle + k·π/count. */
  readonly startAngle: number;
  readonly count: number;
  readonly sector: number;
  readonly locked: boolean;
}

export const BUTTON_HEIGHT = 44;
export const BUTTON_LONG = 54;
export const BUTTON_SHORT = 22;
const MIN_CANVAS_PX = 48;
const TOOL_COLUMN = { width: 76, maxHeight: 398 };
const BOTTOM_BAR_PX = 80;
const FRAME_CLEARANCE_PX = 2;
const INSIDE_CANVAS_PX = 6;
const OUTSIDE_PENALTY = 1e10;
const IN_WEDGE_TOLERANCE = 0.000001;
const BISECTOR_DISTANCE = 24;
// Tried from the middle of the region outwards, so a button stays near the
// middle unless something is in the way.
const FRACTIONS = [0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8, 0.1, 0.9];
const DISTANCES = [24, 32, 46, 64, 88, 120, 164, 220, 300, 420, 600, 840, 1200, 1800, 2600, 4000];

const direction = (angle: number): Point => ({ x: Math.cos(angle), y: Math.sin(angle) });
const cross = (a: Point, b: Point) => a.x * b.y - a.y * b.x;
const grown = (r: ScreenRect, by: number): ScreenRect => ({ x0: r.x0 - by, y0: r.y0 - by, x1: r.x1 + by, y1: r.y1 + by });
const overlaps = (a: ScreenRect, b: ScreenRect) => a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;

/** The box a button at (x, y) covers. */
export function buttonBox(x: number, y: number, lockLeft: boolean): ScreenRect {
  const left = lockLeft ? BUTTON_LONG : BUTTON_SHORT;
  const right = lockLeft ? BUTTON_SHORT : BUTTON_LONG;
  return { x0: x - left, y0: y - BUTTON_HEIGHT / 2, x1: x + right, y1: y + BUTTON_HEIGHT / 2 };
}

/** Where the ray from `from` along `dir` leaves the rectangle, or null when it never is inside it. */
function rayExit(from: Point, dir: Point, rect: ScreenRect): Point | null {
  let enter = -Infinity;
  let leave = Infinity;
  for (const [p, d, lo, hi] of [
    [from.x, dir.x, rect.x0, rect.x1],
    [from.y, dir.y, rect.y0, rect.y1],
  ] as const) {
    if (Math.abs(d) < 1e-12) {
      if (p < lo || p > hi) return null;
      continue;
    }
    const a = (lo - p) / d;
    const b = (hi - p) / d;
    enter = Math.max(enter, Math.min(a, b));
    leave = Math.min(leave, Math.max(a, b));
  }
  if (leave < Math.max(enter, 0)) return null;
  return { x: from.x + dir.x * leave, y: from.y + dir.y * leave };
}

/** The point along `dir` at `distance` outside the frame (or that far from the centre when the ray misses the frame). */
function pointOut(layout: RegionLayout, dir: Point, distance: number): Point {
  return rayExit(layout.centre, dir, grown(layout.frame, distance)) ?? {
    x: layout.centre.x + dir.x * distance,
    y: layout.centre.y + dir.y * distance,
  };
}

function inWedge(layout: RegionLayout, sector: number, p: Point): boolean {
  const v = { x: p.x - layout.centre.x, y: p.y - layout.centre.y };
  const span = Math.PI / layout.count;
  const a = direction(layout.startAngle + sector * span);
  const b = direction(layout.startAngle + (sector + 1) * span);
  const length = Math.hypot(v.x, v.y) || 1;
  if (cross(a, v) / length < -IN_WEDGE_TOLERANCE) return false;
  return layout.count === 1 || cross(v, b) / length >= -IN_WEDGE_TOLERANCE;
}

function freeAreas({ width, height }: RegionLayout['canvas']): ScreenRect[] {
  return [
    { x0: width - TOOL_COLUMN.width, y0: 0, x1: width, y1: Math.min(TOOL_COLUMN.maxHeight, height) },
    { x0: 0, y0: height - BOTTOM_BAR_PX, x1: width, y1: height },
  ];
}

function insideCanvas(box: ScreenRect, { width, height }: RegionLayout['canvas']): boolean {
  const m = INSIDE_CANVAS_PX;
  return box.x0 >= m && box.y0 >= m && box.x1 <= width - m && box.y1 <= height - m;
}

function placeOne(layout: RegionLayout, sector: number, taken: readonly ScreenRect[]): RegionButton | null {
  const span = Math.PI / layout.count;
  const middle = direction(layout.startAngle + (sector + 0.5) * span);
  const target = pointOut(layout, middle, BISECTOR_DISTANCE);
  const anchor = pointOut(layout, middle, 0);
  const blocked = [grown(layout.frame, FRAME_CLEARANCE_PX), ...freeAreas(layout.canvas), ...taken];
  let best: { button: RegionButton; score: number } | null = null;
  for (const fraction of FRACTIONS) {
    const dir = direction(layout.startAngle + (sector + fraction) * span);
    for (const distance of DISTANCES) {
      const p = pointOut(layout, dir, distance);
      if (!inWedge(layout, sector, p)) continue;
      for (const lockLeft of [false, true]) {
        const box = buttonBox(p.x, p.y, lockLeft);
        if (blocked.some((r) => overlaps(box, r))) continue;
        const score = (p.x - target.x) ** 2 + (p.y - target.y) ** 2 + (insideCanvas(box, layout.canvas) ? 0 : OUTSIDE_PENALTY);
        if (!best || score < best.score) best = { button: { sector, x: p.x, y: p.y, lockLeft, anchor }, score };
      }
    }
  }
  return best?.button ?? null;
}

/**
 * One button per region in region order, each the best free place for it;
 * none on a canvas too small to hold them. A locked region shows only its
 * own button, at the place it has among all of them, so locking never moves it.
 */
export function placeRegionButtons(layout: RegionLayout): RegionButton[] {
  if (layout.canvas.width < MIN_CANVAS_PX || layout.canvas.height < MIN_CANVAS_PX) return [];
  const placed: RegionButton[] = [];
  for (let sector = 0; sector < 2 * layout.count; sector++) {
    const button = placeOne(layout, sector, placed.map((b) => buttonBox(b.x, b.y, b.lockLeft)));
    if (button) placed.push(button);
  }
  return layout.locked ? placed.filter((b) => b.sector === layout.sector) : placed;
}

/** A button after the view changed: its anchor where the frame now is, its offset grown with a zoom in (never shrunk). */
export function moveRegionButton(button: RegionButton, anchorNow: Point, scaleRatio: number): RegionButton {
  const grow = Math.max(1, scaleRatio);
  return {
    ...button,
    x: anchorNow.x + (button.x - button.anchor.x) * grow,
    y: anchorNow.y + (button.y - button.anchor.y) * grow,
    anchor: anchorNow,
  };
}
