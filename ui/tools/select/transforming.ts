// Scale and turn drags on the selection frame. Each frame shows a preview;
// the release applies it to the selection in one commit.
import { Aspect, type FrameHandle, type FrameScale, Pivot, frameScale, handlePoint, scaledBox } from '../../view/selection-frame';
import { AlignmentSnapper } from '../../view/alignment-snap';
import { type Guide, SnapAspect } from '../../engine/operations/snapping';
import { translate } from '../../messages/i18n';
import type { Point } from '../../model/path';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { SelectTool } from './select-tool';
import { shapeGripTarget } from './shape-grips';
import { type SelectionTarget, boxCentre } from './selection-target';

export interface TransformStart {
  readonly info: ToolPointerInfo;
  readonly target: SelectionTarget;
  readonly handle: FrameHandle;
}

const oneDecimal = (value: number) => (Math.round(value * 10) / 10).toFixed(1);

/** The size hint: new width and height, after the modifier labels in effect. */
export function scaleHint(width: number, height: number, shift: boolean, alt: boolean): string {
  const parts = [shift && translate('editor.mod.free'), alt && translate('editor.mod.center')].filter((p): p is string => !!p);
  return [...parts, translate('editor.sizeHint', { w: oneDecimal(width), h: oneDecimal(height) })].join(' · ');
}

export class Scaling extends StateNode {
  static override id = 'scaling';
  private start: TransformStart | null = null;
  private last: FrameScale | null = null;
  private snapper: AlignmentSnapper | null = null;
  private offset: Point = { x: 0, y: 0 };

  private get tool(): SelectTool {
    return this.parent as SelectTool;
  }

  override onEnter(start: TransformStart) {
    this.start = start;
    this.last = null;
    this.snapper = new AlignmentSnapper(this.tool.context, start.target.ids);
    // With shape grips the frame stands off the box: the pointer keeps its distance to the handle it pressed.
    const { project, selection } = this.tool.context.editor.getState();
    const padded = shapeGripTarget(project, selection, this.tool.context.view.getState().shapeGripsLocked) !== null;
    const at = handlePoint(start.target.box, start.handle);
    this.offset = padded ? { x: start.info.point.x - at.x, y: start.info.point.y - at.y } : { x: 0, y: 0 };
  }

  override onPointerMove(info: ToolPointerInfo) {
    const { box } = this.start!.target;
    const pointer = { x: info.point.x - this.offset.x, y: info.point.y - this.offset.y };
    // Corners keep the aspect ratio unless Shift frees it; Alt scales about the centre.
    const { handle } = this.start!;
    let next = frameScale(box, handle, pointer, info.shiftKey ? Aspect.Free : Aspect.Kept, info.altKey ? Pivot.Centre : Pivot.OppositeHandle);
    let guides: readonly Guide[] = [];
    // Only a scale about the opposite handle moves edges onto lines.
    if (!info.altKey && this.tool.context.view.getState().snapEnabled) {
      const snap = this.snapper!.scale(box, handle, next.sx, next.sy, info.shiftKey ? SnapAspect.Free : SnapAspect.Kept);
      next = { ...next, sx: snap.sx, sy: snap.sy };
      guides = snap.guides;
    }
    this.last = next;
    const shown = scaledBox(box, next);
    const text = scaleHint(shown.maxX - shown.minX, shown.maxY - shown.minY, info.shiftKey, info.altKey);
    this.tool.context.gesture.getState().set({
      transform: { kind: 'scale', sx: next.sx, sy: next.sy, anchor: next.pivot },
      sizeHint: { x: info.point.x, y: info.point.y, text },
      guides,
    });
  }

  override onPointerUp() {
    const scale = this.last;
    this.tool.finish();
    if (scale) this.tool.context.editor.getState().scaleSelection(scale.sx, scale.sy, scale.pivot);
  }

  override onCancel() {
    this.tool.finish();
  }
}

const ROTATE_STEP_DEG = 15;

const angleAbout = (centre: Point, p: Point) => (Math.atan2(p.y - centre.y, p.x - centre.x) * 180) / Math.PI;

/** Degrees shown to the user: 0 … 359. */
export function shownAngle(deg: number): number {
  return ((Math.round(deg) % 360) + 360) % 360;
}

export class Rotating extends StateNode {
  static override id = 'rotating';
  private centre: Point = { x: 0, y: 0 };
  private startAngle = 0;
  private last: number | null = null;

  private get tool(): SelectTool {
    return this.parent as SelectTool;
  }

  override onEnter(start: TransformStart) {
    this.centre = boxCentre(start.target.box);
    this.startAngle = angleAbout(this.centre, start.info.point);
    this.last = null;
  }

  override onPointerMove(info: ToolPointerInfo) {
    const turned = angleAbout(this.centre, info.point) - this.startAngle;
    const deg = info.shiftKey ? Math.round(turned / ROTATE_STEP_DEG) * ROTATE_STEP_DEG : turned;
    this.last = deg;
    this.tool.context.gesture.getState().set({
      transform: { kind: 'rotate', deg, center: this.centre },
      sizeHint: { x: info.point.x, y: info.point.y, text: `${shownAngle(deg)}°` },
    });
  }

  override onPointerUp() {
    const deg = this.last;
    this.tool.finish();
    if (deg !== null && deg !== 0) this.tool.context.editor.getState().rotateSelection(deg, this.centre);
  }

  override onCancel() {
    this.tool.finish();
  }
}
