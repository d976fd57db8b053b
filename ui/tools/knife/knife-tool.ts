// The knife. A stroke cuts the one shape it crosses (the upper selected
// one, else the upper one); holding still while stroking turns the cut into
// a straight line from the first point; two clicks cut straight between
// them. Armed from its button, the knife instead cuts every shown object
// along the path of the object pressed.
import type { Point } from '../../model/path';
import { type TimedHint, pixelsApart, timedHint } from '../drawing';
import { registerTool } from '../registry';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { ToolContext } from '../tool-context';
import { KnifeOverlay } from './KnifeOverlay';

export const STRAIGHTEN_MS = 450;
const STEP_PX = 4;

interface Stroke {
  readonly points: Point[];
  readonly startPx: Point;
  lastPx: Point;
  moved: boolean;
  straight: boolean;
}

export class KnifeTool extends StateNode {
  static override id = 'knife';
  private stroke: Stroke | null = null;
  /** The first point of a two-click cut. */
  private firstClick: Point | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private readonly hint: TimedHint;

  constructor(private readonly context: ToolContext) {
    super();
    this.hint = timedHint(context);
  }

  override onPointerDown(info: ToolPointerInfo) {
    if (this.context.view.getState().pendingKnifePath) {
      if (info.objectId) this.cutAlongPath(info.objectId, info.point);
      return;
    }
    this.stroke = { points: [info.point], startPx: info.canvasPoint, lastPx: info.canvasPoint, moved: false, straight: false };
  }

  override onPointerMove(info: ToolPointerInfo) {
    const stroke = this.stroke;
    if (!stroke) {
      if (this.firstClick) this.show([this.firstClick, info.point]);
      return;
    }
    if (!stroke.moved && pixelsApart(info.canvasPoint, stroke.startPx) < STEP_PX) return;
    stroke.moved = true;
    if (stroke.straight) {
      stroke.points.splice(1, stroke.points.length - 1, info.point);
    } else if (pixelsApart(info.canvasPoint, stroke.lastPx) > STEP_PX) {
      stroke.points.push(info.point);
      stroke.lastPx = info.canvasPoint;
      this.restartTimer(stroke, info.point);
    }
    this.show(stroke.points);
  }

  override onPointerUp(info: ToolPointerInfo) {
    const stroke = this.stroke;
    this.stroke = null;
    this.stopTimer();
    if (!stroke) return;
    if (stroke.moved) {
      this.cut(stroke.straight ? [stroke.points[0]!, stroke.points.at(-1)!] : stroke.points, info.point);
    } else if (this.firstClick) {
      const first = this.firstClick;
      this.firstClick = null;
      this.cut([first, info.point], info.point);
    } else {
      this.firstClick = info.point;
      this.show([info.point, info.point]);
    }
  }

  /** Escape, a cancelled pointer or a tool change: the cut, its first click and the path pick are forgotten. */
  override onCancel() {
    this.stroke = null;
    this.firstClick = null;
    this.stopTimer();
    this.hint.hide();
    this.context.gesture.getState().set({ polyline: null });
    this.context.view.getState().setPendingKnifePath(false);
  }

  override onExit() {
    this.onCancel();
  }

  private cut(line: readonly Point[], at: Point) {
    this.context.gesture.getState().set({ polyline: null });
    const outcome = this.context.editor.getState().cutWithStroke(line);
    if (!outcome.edits) this.hint.show(at, 'knife.needCross', 1600);
  }

  private cutAlongPath(cutterId: string, at: Point) {
    const view = this.context.view.getState();
    const outcome = this.context.editor.getState().cutAlongPath(cutterId);
    if (!outcome.edits) {
      view.setKnifePathError('editor.knifePath.noCut');
      return;
    }
    view.setKnifePathError(null);
    view.setPendingKnifePath(false);
    if (outcome.messageKey) this.hint.show(at, outcome.messageKey, 1800, outcome.params);
  }

  private restartTimer(stroke: Stroke, at: Point) {
    this.stopTimer();
    this.timer = setTimeout(() => {
      this.timer = null;
      if (this.stroke !== stroke) return;
      stroke.straight = true;
      stroke.points.splice(1, stroke.points.length - 1, at);
      this.show(stroke.points);
      this.hint.show(at, 'knife.straight', 1600);
    }, STRAIGHTEN_MS);
  }

  private stopTimer() {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private show(points: readonly Point[]) {
    this.context.gesture.getState().set({ polyline: [...points] });
  }
}

registerTool({ id: 'knife', create: (context) => new KnifeTool(context), Overlay: KnifeOverlay });
