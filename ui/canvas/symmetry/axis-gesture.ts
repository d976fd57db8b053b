// One drag of an axis's centre or angle handle: the axis is selected on the
// press; a locked axis stays put. Moves write the tab's draft, the release
// commits one axis edit, and a cancel leaves no trace.
import type { SymmetryAxis } from '../../engine/operations/files';
import type { Box, Point } from '../../model/path';
import { AngleStep, centreTargets, movedCentre, turnedAngle } from './axis-drag';
import { type SymmetryDeps, selectAxis } from '../../view/symmetry-view';
import type { AxisDraft } from '../../editor/view-store';

export enum AxisHandle {
  Centre,
  Angle,
}

export interface AxisMoveInput {
  readonly point: Point;
  readonly shiftKey: boolean;
  readonly altKey: boolean;
  /** Screen pixels of snapping reach already turned into millimetres. */
  readonly snapRadiusMm: number;
}

export interface AxisGesture {
  move(input: AxisMoveInput): Point | null;
  release(): void;
  cancel(): void;
}

/** The draft of the tab's axis when one is being dragged or typed. */
export function axisDraft(draft: AxisDraft | null, tabId: string, axisId: string): SymmetryAxis | null {
  return draft && draft.tabId === tabId && draft.axis.id === axisId ? draft.axis : null;
}

export function startAxisGesture(
  deps: SymmetryDeps & { readonly boxes: () => ReadonlyMap<string, Box> },
  axisId: string,
  handle: AxisHandle,
  pressed: Point,
): AxisGesture | null {
  const { editor, view } = deps;
  const start = editor.getState().project.symmetryAxes?.[axisId] as SymmetryAxis | undefined;
  if (!start) return null;
  selectAxis(deps, axisId);
  if (start.locked) return null;
  const tabId = editor.getState().activeTabId;
  const targets = centreTargets(editor.getState().project, deps.boxes(), axisId);
  let draft: SymmetryAxis | null = null;
  let done = false;
  const drop = () => {
    done = true;
    view.getState().setSymmetryAxisDraft(null);
  };
  return {
    move({ point, shiftKey, altKey, snapRadiusMm }) {
      if (done) return null;
      let snap: Point | null = null;
      if (handle === AxisHandle.Centre) {
        const snapping = view.getState().snapEnabled && !altKey ? { targets, radiusMm: snapRadiusMm } : null;
        const moved = movedCentre(start.center, pressed, point, snapping);
        snap = moved.snap;
        draft = { ...start, center: moved.center };
      } else {
        draft = { ...start, angleDeg: turnedAngle(start.angleDeg, start.center, pressed, point, shiftKey ? AngleStep.Coarse : AngleStep.Free) };
      }
      view.getState().setSymmetryAxisDraft({ tabId, axis: draft } satisfies AxisDraft);
      return snap;
    },
    release() {
      if (done) return;
      const final = draft;
      drop();
      if (!final || editor.getState().activeTabId !== tabId) return;
      const change = handle === AxisHandle.Centre ? { center: final.center } : { angleDeg: final.angleDeg };
      const same = handle === AxisHandle.Centre
        ? final.center.x === start.center.x && final.center.y === start.center.y
        : final.angleDeg === start.angleDeg;
      if (!same) editor.getState().editSymmetryAxis(axisId, change);
    },
    cancel() {
      if (!done) drop();
    },
  };
}
