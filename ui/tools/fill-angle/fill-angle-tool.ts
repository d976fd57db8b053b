// Fill-angle lines: a drag, or two clicks, across the canvas adds a line to
// the one selected fill object, whose rows then turn along the lines.
import type { Point } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { MessageKey } from '../../messages/message-keys';
import { type TimedHint, pixelsApart, timedHint } from '../drawing';
import { registerTool } from '../registry';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { ToolContext } from '../tool-context';
import { FillAngleOverlay } from './FillAngleOverlay';
import { FillAngleHandles } from './FillAngleHandles';

const DRAG_PX = 4;
const HINT_MS = 2200;

/** The object the line goes to, or the hint that says why there is none. */
export function fillAngleTarget(objects: readonly DesignObject[], selection: readonly string[]): DesignObject | MessageKey {
  const chosen = new Set(selection);
  const fills = objects.filter((o) => chosen.has(o.id) && o.visible && !o.locked && o.params.mode === 'fill');
  if (fills.length === 0) return 'fillAngle.needSelection';
  return fills.length > 1 ? 'fillAngle.singleOnly' : fills[0]!;
}

export class FillAngleTool extends StateNode {
  static override id = 'fillAngle';
  private press: { start: Point; startPx: Point; moved: boolean } | null = null;
  private firstClick: Point | null = null;
  private readonly hint: TimedHint;

  constructor(private readonly context: ToolContext) {
    super();
    this.hint = timedHint(context);
  }

  override onPointerDown(info: ToolPointerInfo) {
    this.press = { start: info.point, startPx: info.canvasPoint, moved: false };
  }

  override onPointerMove(info: ToolPointerInfo) {
    const press = this.press;
    if (press && (press.moved || pixelsApart(info.canvasPoint, press.startPx) > DRAG_PX)) {
      press.moved = true;
      this.show([press.start, info.point]);
    } else if (!press && this.firstClick) {
      this.show([this.firstClick, info.point]);
    }
  }

  override onPointerUp(info: ToolPointerInfo) {
    const press = this.press;
    this.press = null;
    if (!press) return;
    if (press.moved) return this.add(press.start, info.point);
    if (!this.firstClick) {
      this.firstClick = info.point;
      this.show([info.point, info.point]);
      return;
    }
    const first = this.firstClick;
    this.firstClick = null;
    this.add(first, info.point);
  }

  override onCancel() {
    this.press = null;
    this.firstClick = null;
    this.hint.hide();
    this.context.gesture.getState().set({ polyline: null });
  }

  override onExit() {
    this.onCancel();
  }

  private add(start: Point, end: Point) {
    this.context.gesture.getState().set({ polyline: null });
    const editor = this.context.editor.getState();
    const target = fillAngleTarget(editor.project.objects, editor.selection);
    if (typeof target === 'string') {
      this.hint.show(end, target, HINT_MS);
      return;
    }
    const params = target.params;
    if (params.mode !== 'fill') return;
    editor.updateParamsMany([{ id: target.id, params: { ...params, fillAngleLines: [...(params.fillAngleLines ?? []), { start, end }] } }]);
  }

  private show(points: readonly Point[]) {
    this.context.gesture.getState().set({ polyline: [...points] });
  }
}

registerTool({
  id: 'fillAngle',
  create: (context) => new FillAngleTool(context),
  Overlay: FillAngleOverlay,
  // The selection's fill-angle lines stay draggable with every tool.
  standing: { Handles: FillAngleHandles },
});
