// What the select tool's gestures act on: the selected unlocked objects,
// their bounds, and the bounds a move must keep touching.
import { boxOfIds, selectedUnlockedIds } from '../../view/canvas-geometry';
import type { Box, Point } from '../../model/path';
import type { ToolContext } from '../tool-context';

export interface SelectionTarget {
  readonly ids: readonly string[];
  readonly box: Box;
}

export function selectionTarget(context: ToolContext): SelectionTarget | null {
  const { project, selection } = context.editor.getState();
  const ids = selectedUnlockedIds(project, selection);
  const box = boxOfIds(context.boxes(), ids);
  return box && ids.length > 0 ? { ids, box } : null;
}

/** The move the editor will accept: the moved box still touches what it may not leave. */
export function clampedMove(context: ToolContext, target: SelectionTarget, move: Point): Point {
  const { project } = context.editor.getState();
  const moving = new Set(target.ids);
  const others = boxOfIds(context.boxes(), project.objects.filter((o) => !moving.has(o.id)).map((o) => o.id));
  return context.core.clampTranslation(target.box, others ? [others] : [], project.manualHoops ?? [], project.hoop, move);
}

export const boxCentre = (box: Box): Point => ({ x: (box.minX + box.maxX) / 2, y: (box.minY + box.maxY) / 2 });

/** Whether the pointer has gone further than `px` screen pixels from the press on either axis. */
export function travelled(from: Point, to: Point, px: number): boolean {
  return Math.abs(to.x - from.x) >= px || Math.abs(to.y - from.y) >= px;
}

/** Registration marks only: such a selection moves but has no scale or rotate handles. */
export function onlyMarks(context: ToolContext, ids: readonly string[]): boolean {
  const set = new Set(ids);
  return context.editor.getState().project.objects.filter((o) => set.has(o.id)).every((o) => o.registration === true);
}

/** Objects read from a machine stitch file keep their stitches and cannot be scaled. */
export function holdsStitchSource(context: ToolContext, ids: readonly string[]): boolean {
  const set = new Set(ids);
  return context.editor.getState().project.objects.some((o) => set.has(o.id) && o.stitchSource !== undefined);
}
