// A press on the line or on empty canvas: dragged, a band that selects the
// editable anchors inside it; left as a click, an anchor inserted on the line
// when the press was near it, else the node selection cleared.
import { StateNode, type ToolPointerInfo } from '../state-node';
import { insertNodeCommand } from './node-commands';
import { anchorsInside } from './node-targets';
import type { NodeTool } from './node-tool';

/** A travel below this on both axes is a click. */
const CLICK_PX = 3;

export interface InsertCandidate {
  readonly objId: string;
  readonly sub: number;
  readonly seg: number;
  readonly t: number;
}

export interface BandStart {
  readonly info: ToolPointerInfo;
  readonly onObject: boolean;
  readonly insert: InsertCandidate | null;
}

export class Banding extends StateNode {
  static override id = 'banding';
  private start: BandStart | null = null;

  private get tool(): NodeTool {
    return this.parent as NodeTool;
  }

  override onEnter(start: BandStart) {
    this.start = start;
  }

  override onPointerMove(info: ToolPointerInfo) {
    if (this.isClick(info)) return;
    const a = this.start!.info.point;
    this.tool.context.gesture.getState().set({ band: { x0: a.x, y0: a.y, x1: info.point.x, y1: info.point.y } });
  }

  override onPointerUp(info: ToolPointerInfo) {
    const start = this.start!;
    const { tool } = this;
    tool.context.gesture.getState().set({ band: null });
    tool.transition('idle');
    const extend = start.info.shiftKey || start.info.ctrlKey === true;
    if (!this.isClick(info)) {
      const inside = anchorsInside(tool.editable(), start.info.point, info.point);
      return tool.setSelected(new Set(extend ? [...tool.selected, ...inside] : inside));
    }
    if (start.insert) return insertNodeCommand(tool, start.insert);
    if (!extend) tool.setSelected(new Set());
    if (!start.onObject) tool.context.editor.getState().setSelection([]);
  }

  override onCancel() {
    this.tool.context.gesture.getState().set({ band: null });
  }

  private isClick(info: ToolPointerInfo) {
    const from = this.start!.info.canvasPoint;
    return Math.abs(info.canvasPoint.x - from.x) < CLICK_PX && Math.abs(info.canvasPoint.y - from.y) < CLICK_PX;
  }
}
