// The multi-hoop layout as the select tool reaches it: the hoop cells of the
// current view, the seams between grid neighbours, and the registration
// marks that ride on a seam.
import type { Box, Point } from '../../model/path';
import type { HoopCell } from '../../model/multi-hoop';
import type { Guide } from '../../engine/operations/snapping';
import type { ToolContext } from '../tool-context';

export type SeamAxis = 'x' | 'y';

export interface Seam {
  readonly axis: SeamAxis;
  /** Where the seam lies on its axis, in millimetres. */
  readonly at: number;
}

/** A registration mark this close to a seam moves with it. */
export const SEAM_MARK_MM = 2;

export function layoutCells(context: ToolContext, offsetMm?: Point): HoopCell[] {
  const { project } = context.editor.getState();
  const view = context.view.getState().multiHoop;
  if (!view.enabled) return [];
  return context.core.multiHoopCells(project.objects, project.hoop, project.manualHoops ?? [], offsetMm ? { ...view, offsetMm } : view);
}

/** Seams halfway into the overlap of each cell with its right and its lower neighbour. */
export function gridSeams(cells: readonly HoopCell[], overlapMm: number): Seam[] {
  const seams: Seam[] = [];
  const has = (col: number, row: number) => cells.some((c) => c.col === col && c.row === row);
  const seen = new Set<string>();
  const add = (seam: Seam) => {
    const key = `${seam.axis}:${seam.at}`;
    if (!seen.has(key)) seams.push(seam), seen.add(key);
  };
  for (const c of cells) {
    if (has(c.col + 1, c.row)) add({ axis: 'x', at: c.x + c.w - overlapMm / 2 });
    if (has(c.col, c.row + 1)) add({ axis: 'y', at: c.y + c.h - overlapMm / 2 });
  }
  return seams;
}

export function cellsBounds(cells: readonly HoopCell[]): Box | null {
  if (cells.length === 0) return null;
  return {
    minX: Math.min(...cells.map((c) => c.x)),
    minY: Math.min(...cells.map((c) => c.y)),
    maxX: Math.max(...cells.map((c) => c.x + c.w)),
    maxY: Math.max(...cells.map((c) => c.y + c.h)),
  };
}

/** The registration marks whose centre lies within 2 mm of a seam on `axis`. */
export function marksOnSeams(context: ToolContext, seams: readonly Seam[], axis: SeamAxis): string[] {
  const { project } = context.editor.getState();
  const boxes = context.boxes();
  const lines = seams.filter((s) => s.axis === axis).map((s) => s.at);
  return project.objects
    .filter((o) => {
      const box = o.registration ? boxes.get(o.id) : undefined;
      if (!box) return false;
      const centre = axis === 'x' ? (box.minX + box.maxX) / 2 : (box.minY + box.maxY) / 2;
      return lines.some((at) => Math.abs(centre - at) <= SEAM_MARK_MM);
    })
    .map((o) => o.id);
}

/**
 * Registration marks dragged near a seam: each axis of the centre sticks to
 * the nearest seam within 2 mm, with a guide along it across the layout.
 * Null when the layout shows no seams.
 */
export function snapToSeams(context: ToolContext, centre: Point): { centre: Point; guides: Guide[] } | null {
  const cells = layoutCells(context);
  const bounds = cellsBounds(cells);
  if (cells.length < 2 || !bounds || context.view.getState().multiHoop.mode !== 'grid') return null;
  const seams = gridSeams(cells, context.view.getState().multiHoop.hoopOverlapMm);
  const nearest = (axis: SeamAxis) =>
    seams
      .filter((s) => s.axis === axis && Math.abs(s.at - centre[axis]) <= SEAM_MARK_MM)
      .sort((a, b) => Math.abs(a.at - centre[axis]) - Math.abs(b.at - centre[axis]))[0];
  const sx = nearest('x');
  const sy = nearest('y');
  const guides: Guide[] = [];
  if (sx) guides.push({ axis: 'x', pos: sx.at, min: bounds.minY, max: bounds.maxY });
  if (sy) guides.push({ axis: 'y', pos: sy.at, min: bounds.minX, max: bounds.maxX });
  return { centre: { x: sx?.at ?? centre.x, y: sy?.at ?? centre.y }, guides };
}
