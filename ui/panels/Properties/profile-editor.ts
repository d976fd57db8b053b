// The width-profile editor's edits of a list of points, apart from drawing:
// where a press adds a point, how a drag or a key moves one, and the graph's
// scale between positions and widths and its own units.
import type { WidthProfilePoint } from '../../model/stitch-params';

export const MIN_PROFILE_WIDTH_MM = 1;
export const MAX_PROFILE_WIDTH_MM = 8;
/** Points of an object's own profile; branch profiles of a joined centre line may hold more. */
export const MAX_PROFILE_POINTS = 32;
export const MAX_BRANCH_PROFILE_POINTS = 16_384;

/** The graph, in its own units: the position axis runs along x, the width axis up. */
export const GRAPH = { width: 320, height: 176, left: 36, right: 308, zeroY: 146, topY: 16 } as const;
export const GRAPH_GRID_MM = [0, 1, 4, 8] as const;
export const CURVE_SAMPLES = 161;

// A press this near a point, or this near an end, adds nothing.
const ADD_GAP = 0.01;
// Inner points stay this far inside their neighbours.
const NEIGHBOUR_GAP = 0.005;
const KEY_POSITION_STEP = 0.01;
const KEY_WIDTH_STEP = 0.1;

export const graphX = (position: number): number => GRAPH.left + position * (GRAPH.right - GRAPH.left);
export const graphY = (widthMm: number): number => GRAPH.zeroY - (widthMm / MAX_PROFILE_WIDTH_MM) * (GRAPH.zeroY - GRAPH.topY);
export const positionAtX = (x: number): number => (x - GRAPH.left) / (GRAPH.right - GRAPH.left);
export const widthAtY = (y: number): number => ((GRAPH.zeroY - y) / (GRAPH.zeroY - GRAPH.topY)) * MAX_PROFILE_WIDTH_MM;

/** A width as the profile stores it: 1 … 8 mm in steps of 0.1. */
export function profileWidth(widthMm: number): number {
  const clamped = Math.min(MAX_PROFILE_WIDTH_MM, Math.max(MIN_PROFILE_WIDTH_MM, Number.isFinite(widthMm) ? widthMm : MIN_PROFILE_WIDTH_MM));
  return Math.round(clamped * 10) / 10;
}

const isEnd = (points: readonly WidthProfilePoint[], index: number) => index === 0 || index === points.length - 1;

/** Where an inner point may lie: inside its neighbours by half a percent. */
export function positionBounds(points: readonly WidthProfilePoint[], index: number): { min: number; max: number } {
  if (isEnd(points, index)) return { min: points[index]!.position, max: points[index]!.position };
  return { min: points[index - 1]!.position + NEIGHBOUR_GAP, max: points[index + 1]!.position - NEIGHBOUR_GAP };
}

/** The points with one added at a press, and its index; null where a press adds nothing. */
export function addPoint(
  points: readonly WidthProfilePoint[],
  position: number,
  widthMm: number,
  maxPoints: number,
): { points: WidthProfilePoint[]; index: number } | null {
  if (points.length >= maxPoints) return null;
  if (!(position >= ADD_GAP && position <= 1 - ADD_GAP)) return null;
  if (points.some((p) => Math.abs(p.position - position) < ADD_GAP)) return null;
  const index = points.findIndex((p) => p.position > position);
  const next = [...points];
  next.splice(index, 0, { position, widthMm: profileWidth(widthMm) });
  return { points: next, index };
}

/** A point moved to a position and width: the ends keep theirs, inner points stay between their neighbours. */
export function movePoint(points: readonly WidthProfilePoint[], index: number, position: number, widthMm: number): WidthProfilePoint[] {
  const { min, max } = positionBounds(points, index);
  const next = [...points];
  next[index] = { position: Math.min(max, Math.max(min, position)), widthMm: profileWidth(widthMm) };
  return next;
}

export function removePoint(points: readonly WidthProfilePoint[], index: number): WidthProfilePoint[] | null {
  if (isEnd(points, index)) return null;
  return points.filter((_, i) => i !== index);
}

/** What a key does to the focused point; null for a key it ignores. */
export function keyEdit(points: readonly WidthProfilePoint[], index: number, key: string): WidthProfilePoint[] | null {
  const point = points[index];
  if (!point) return null;
  switch (key) {
    case 'ArrowLeft':
    case 'ArrowRight':
      if (isEnd(points, index)) return null;
      return movePoint(points, index, point.position + (key === 'ArrowLeft' ? -KEY_POSITION_STEP : KEY_POSITION_STEP), point.widthMm);
    case 'ArrowUp':
    case 'ArrowDown':
      return movePoint(points, index, point.position, point.widthMm + (key === 'ArrowDown' ? -KEY_WIDTH_STEP : KEY_WIDTH_STEP));
    case 'Delete':
    case 'Backspace':
      return removePoint(points, index);
    default:
      return null;
  }
}

export function sameProfile(a: readonly WidthProfilePoint[], b: readonly WidthProfilePoint[]): boolean {
  return a.length === b.length && a.every((p, i) => p.position === b[i]!.position && p.widthMm === b[i]!.widthMm);
}

/** The index of the point nearest to a position. */
export function nearestPoint(points: readonly WidthProfilePoint[], position: number): number {
  let best = 0;
  points.forEach((p, i) => {
    if (Math.abs(p.position - position) < Math.abs(points[best]!.position - position)) best = i;
  });
  return best;
}
