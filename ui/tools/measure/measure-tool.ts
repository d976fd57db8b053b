// The measuring tape: a drag from one point to another; Shift keeps the
// line at 45° steps. The measurement stays after the release until Escape,
// a tool change or the next one; a release at the first point clears it.
import { constrainAngle } from '../../view/view-transform';
import type { Point } from '../../model/path';
import { registerTool } from '../registry';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { ToolContext } from '../tool-context';
import { MeasureOverlay } from './MeasureOverlay';

const CLEAR_PX = 3;

export class MeasureTool extends StateNode {
  static override id = 'measure';
  private start: Point | null = null;

  constructor(private readonly context: ToolContext) {
    super();
  }

  override onPointerDown(info: ToolPointerInfo) {
    this.start = info.point;
    this.context.gesture.getState().set({ measurement: { a: info.point, b: info.point } });
  }

  override onPointerMove(info: ToolPointerInfo) {
    const start = this.start;
    if (!start) return;
    const b = info.shiftKey ? constrainAngle(start, info.point) : info.point;
    this.context.gesture.getState().set({ measurement: { a: start, b } });
  }

  override onPointerUp(info: ToolPointerInfo) {
    const start = this.start;
    if (!start) return;
    this.onPointerMove(info);
    this.start = null;
    const b = this.context.gesture.getState().measurement?.b ?? info.point;
    if (Math.hypot(b.x - start.x, b.y - start.y) / this.context.mmPerPixel() <= CLEAR_PX) this.onCancel();
  }

  override onCancel() {
    this.start = null;
    this.context.gesture.getState().set({ measurement: null });
  }
}

registerTool({ id: 'measure', create: (context) => new MeasureTool(context), Overlay: MeasureOverlay });
