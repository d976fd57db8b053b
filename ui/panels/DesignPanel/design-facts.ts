// What the design panel shows and applies: the stitch size of the design,
// the factor that brings the stitched design to a typed width or height, and
// whether patches may be stitched as one batch.
import type { Bounds } from '../../editor/edits/edit';
import type { StitchPlan } from '../../model/plan';
import type { DesignObject, Project } from '../../model/project';

/** A path extent at or below this cannot be scaled to a target. */
const MIN_PATH_MM = 1e-9;
/** A factor at or below this would collapse the design. */
const MIN_FACTOR = 1e-6;

export interface Size {
  readonly w: number;
  readonly h: number;
}

export const sizeOf = (box: Bounds): Size => ({ w: box.maxX - box.minX, h: box.maxY - box.minY });

export function unionOf(boxes: readonly (Bounds | null)[]): Bounds | null {
  let out: Bounds | null = null;
  for (const b of boxes) {
    if (!b) continue;
    out = out
      ? { minX: Math.min(out.minX, b.minX), minY: Math.min(out.minY, b.minY), maxX: Math.max(out.maxX, b.maxX), maxY: Math.max(out.maxY, b.maxY) }
      : b;
  }
  return out;
}

/**
 * The stitched size of the visible objects: with position compensation the
 * plan's bounds once it has stitches, else the union of the objects' stitch
 * footprints (their path bounds when every footprint is empty). Undefined
 * while it is not known yet.
 */
export function stitchBounds(
  project: Project,
  plan: StitchPlan | null,
  footprints: readonly (Bounds | null)[] | undefined,
  pathBounds: Bounds | null,
): Bounds | null | undefined {
  if (project.positionCompensation?.enabled) {
    if (!plan || plan.stats.stitchCount === 0) return undefined;
    const { minX, minY, maxX, maxY } = plan.stats;
    return { minX, minY, maxX, maxY };
  }
  if (!footprints) return undefined;
  return unionOf(footprints) ?? pathBounds;
}

/**
 * The factor for `scaleAll` that makes the stitched extent `target`: the
 * stitches' overhang past the paths does not grow with the design. Null when
 * no scaling applies.
 */
export function targetScaleFactor(target: number, stitchExtent: number, pathExtent: number): number | null {
  if (pathExtent <= MIN_PATH_MM || !(target > 0)) return null;
  const factor = (target - Math.max(0, stitchExtent - pathExtent)) / pathExtent;
  return factor > MIN_FACTOR && factor !== 1 ? factor : null;
}

/** The factor of a typed percentage; null for 100 % and for nothing. */
export function percentScaleFactor(percent: number): number | null {
  return percent > 0 && percent !== 100 ? percent / 100 : null;
}

/** Whether a typed target differs from the measured extent as the field shows it (one decimal). */
export function targetPending(typed: number | null, measured: number | null): boolean {
  if (typed === null || measured === null) return false;
  return Math.round(typed * 10) !== Math.round(measured * 10);
}

export const hasGlyphs = (objects: readonly DesignObject[]): boolean => objects.some((o) => o.stitchSource !== undefined);

export const isPatchObject = (o: DesignObject): boolean =>
  !o.registration && o.params.mode === 'applique' && (o.params as { isPatch?: boolean }).isPatch === true;

/** Why patches cannot be batched: the design is split over hoops, or there are too few patches. */
export type PatchBlock = 'rehooping' | 'single' | null;

export function patchBlock(patches: number, hoopCells: number): PatchBlock {
  if (hoopCells > 1) return 'rehooping';
  return patches < 2 ? 'single' : null;
}

/** Machine stops of the batched patches against stitching each patch on its own. */
export function patchStops(patches: number, tackStops: 'each' | 'once'): { bundled: number; plain: number } {
  return { bundled: (tackStops === 'each' ? patches : 1) + 1, plain: 2 * patches };
}
