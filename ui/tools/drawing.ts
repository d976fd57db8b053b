// What the drawing tools share: the magnet, the symmetry copies a drawing
// gets, hints next to the pointer, and small point helpers.
import type { AxisGeometry, SymmetryAxis } from '../engine/operations/files';
import type { MessageKey } from '../messages/message-keys';
import type { Path, Point } from '../model/path';
import type { Affine, DesignObject } from '../model/project';
import { type DrawnObjectInput, Outline, newDrawnObject } from '../editor/edits/drawing';
import { Snapping, snapPoint } from '../view/view-transform';
import { symmetryDrawingMode } from '../editor/view-store';
import { drawingAxis } from '../view/symmetry-view';
import type { ToolContext } from './tool-context';

export const MIN_DRAWN_MM = 0.5;

export function magnet(context: ToolContext, p: Point): Point {
  return snapPoint(p, context.view.getState().snapEnabled ? Snapping.On : Snapping.Off);
}

/** Distance in screen pixels between two canvas points. */
export function pixelsApart(a: Point, b: Point): number {
  return Math.hypot(a.x - b.x, a.y - b.y);
}

/** The axis a new drawing is linked to: the tab's axis while it draws in copies. */
export function copiesAxisId(context: ToolContext): string | undefined {
  const { activeTabId, project } = context.editor.getState();
  const symmetry = context.view.getState().symmetryByTab[activeTabId];
  const axisId = symmetry?.enabled ? symmetry.axisId : null;
  if (!axisId || symmetryDrawingMode(symmetry) !== 'copies' || !project.symmetryAxes?.[axisId]) return undefined;
  return axisId;
}

/** The region a drawing goes into while the tab draws a connected shape: its axis and sector. */
export interface JoinedRegion {
  readonly axis: SymmetryAxis;
  readonly sector: number;
}

export function joinedRegion(context: ToolContext): JoinedRegion | null {
  const { activeTabId, project } = context.editor.getState();
  const symmetry = context.view.getState().symmetryByTab[activeTabId];
  if (symmetryDrawingMode(symmetry) !== 'joined') return null;
  const axis = drawingAxis(project, symmetry);
  return axis ? { axis, sector: symmetry!.sector! } : null;
}

/** Samples this close to a region's mirror line, on screen, go onto the line. */
export const REGION_SNAP_PX = 6;

export function isClosedShape(path: Path): boolean {
  return path.subpaths.length > 0 && path.subpaths.every((s) => s.closed);
}

/** The object a drawing into a joined region would add, which the joined preview mirrors while it runs. */
export function joinedDraftObject(context: ToolContext, input: Omit<DrawnObjectInput, 'id' | 'outline'>): DesignObject {
  const { project, selection } = context.editor.getState();
  const outline = isClosedShape(input.path) ? Outline.Closed : Outline.Open;
  return newDrawnObject(context.settings, project, selection, { ...input, id: 'joined-draft', outline });
}

const IDENTITY: Affine = [1, 0, 0, 1, 0, 0];
const isIdentity = (t: Affine) => t.every((v, i) => Math.abs(v - IDENTITY[i]!) < 1e-9);

/** The placements of the copies axis other than the drawing's own, for the previews. */
export function copyTransforms(context: ToolContext): readonly Affine[] {
  const axisId = copiesAxisId(context);
  if (axisId === undefined) return [];
  const axis = context.editor.getState().project.symmetryAxes![axisId] as AxisGeometry;
  return context.core.symmetryTransforms(axis).filter((t) => !isIdentity(t));
}

export interface TimedHint {
  show(at: Point, key: MessageKey, ms: number, params?: Readonly<Record<string, number>>): void;
  hide(): void;
}

/** A hint next to the pointer that hides itself after `ms`; a newer hint replaces it. */
export function timedHint(context: ToolContext): TimedHint {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const hide = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    context.gesture.getState().set({ hint: null });
  };
  return {
    show(at, key, ms, params) {
      hide();
      context.gesture.getState().set({ hint: params ? { at, key, params } : { at, key } });
      timer = setTimeout(hide, ms);
    },
    hide,
  };
}
