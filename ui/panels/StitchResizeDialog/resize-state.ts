// What the stitch-resize dialog holds and shows: the two factors with the
// aspect lock and the keep-density choice, and the density the selected
// blocks have now and would have at the new size.
import type { BlockFigures } from '../../engine/operations/machine';
import { type DensityEstimate, densityOf } from '../../preview/playback';

export interface ResizeState {
  readonly fx: number;
  readonly fy: number;
  readonly aspectLocked: boolean;
  readonly keepDensity: boolean;
}

export const INITIAL_RESIZE: ResizeState = { fx: 1, fy: 1, aspectLocked: true, keepDensity: false };

/** The size of the selection: its box, and the centre it is scaled about. */
export interface ResizeBox {
  readonly w: number;
  readonly h: number;
  readonly center: { readonly x: number; readonly y: number };
}

export function resizeBox(figures: BlockFigures): ResizeBox | null {
  if (!figures.hasPoints) return null;
  const { minX, minY, maxX, maxY } = figures;
  return { w: maxX - minX, h: maxY - minY, center: { x: (minX + maxX) / 2, y: (minY + maxY) / 2 } };
}

/** A new width in millimetres; the height follows while the aspect is locked. */
export function withWidth(state: ResizeState, widthMm: number, box: ResizeBox): ResizeState {
  if (!(box.w > 0)) return state;
  const fx = widthMm / box.w;
  return { ...state, fx, fy: state.aspectLocked ? fx : state.fy };
}

export function withHeight(state: ResizeState, heightMm: number, box: ResizeBox): ResizeState {
  if (!(box.h > 0)) return state;
  const fy = heightMm / box.h;
  return { ...state, fy, fx: state.aspectLocked ? fy : state.fx };
}

/** A scale in percent, for both directions (the field is only open while the aspect is locked). */
export function withScale(state: ResizeState, percent: number): ResizeState {
  const f = percent / 100;
  return { ...state, fx: f, fy: f };
}

/** Locking makes the height follow the width again. */
export function withAspectLocked(state: ResizeState, aspectLocked: boolean): ResizeState {
  return { ...state, aspectLocked, fy: aspectLocked ? state.fx : state.fy };
}

export interface ResizeReadout {
  readonly now: DensityEstimate | null;
  readonly after: DensityEstimate | null;
  /** Plain stitches stretched so far that a medium or dense block turns loose. */
  readonly loose: boolean;
}

// A box narrower than this is counted at this width, so a straight line still has a density.
const MIN_SIDE_MM = 0.01;
// Enlarging by less than this is no warning worth giving.
const LOOSE_GROWTH = 1.05;

export function resizeReadout(figures: BlockFigures, box: ResizeBox, state: ResizeState, rawBlocks: boolean): ResizeReadout {
  const w = Math.max(MIN_SIDE_MM, box.w);
  const h = Math.max(MIN_SIDE_MM, box.h);
  const growth = Math.sqrt(state.fx * state.fy);
  const now = densityOf(figures.stitchCount, w * h, figures.threadMm);
  const after = densityOf(figures.stitchCount, w * state.fx * h * state.fy, figures.threadMm * growth);
  const loose = rawBlocks && growth > LOOSE_GROWTH && !!now && now.band !== 'low' && after?.band === 'low';
  return { now, after, loose };
}

// Factors this close to 1 change nothing worth an undo step.
const FACTOR_EPSILON = 1e-4;

/** Whether Resize has anything to do. */
export function resizeChanges(state: ResizeState): boolean {
  const { fx, fy } = state;
  return fx > 0 && fy > 0 && (Math.abs(fx - 1) > FACTOR_EPSILON || Math.abs(fy - 1) > FACTOR_EPSILON);
}
