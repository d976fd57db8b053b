// A rubber band from an empty-canvas press: a click clears the selection
// (Shift or Ctrl keep it); a band takes every visible unlocked object whose
// bounds overlap it, whole groups, added to the selection with Shift or Ctrl.
import type { Box, Point } from '../../model/path';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { SelectTool } from './select-tool';
import { travelled } from './selection-target';
import { widenToGroups } from './press-rules';

const CLICK_PX = 3;

const overlaps = (a: Box, b: Box) => a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;

export class Brushing extends StateNode {
  static override id = 'brushing';
  private start: Point = { x: 0, y: 0 };
  private startPx: Point = { x: 0, y: 0 };
  private shift = false;

  private get tool(): SelectTool {
    return this.parent as SelectTool;
  }

  override onEnter(info: ToolPointerInfo) {
    this.start = info.point;
    this.startPx = info.canvasPoint;
    this.shift = info.shiftKey || info.ctrlKey === true;
  }

  override onPointerMove(info: ToolPointerInfo) {
    const { x: x0, y: y0 } = this.start;
    this.tool.context.gesture.getState().set({ band: { x0, y0, x1: info.point.x, y1: info.point.y } });
  }

  override onPointerUp(info: ToolPointerInfo) {
    const { editor } = this.tool.context;
    const state = editor.getState();
    if (!travelled(this.startPx, info.canvasPoint, CLICK_PX)) {
      if (!this.shift && state.selection.length > 0) state.setSelection([]);
    } else {
      const band = rect(this.start, info.point);
      const boxes = this.tool.context.boxes();
      const hit = state.project.objects.filter((o) => o.visible && !o.locked && boxes.has(o.id) && overlaps(band, boxes.get(o.id)!));
      const taken = widenToGroups(state.project, hit.map((o) => o.id));
      state.setSelection(this.shift ? [...state.selection, ...taken.filter((id) => !state.selection.includes(id))] : taken);
    }
    this.tool.finish();
  }

  override onCancel() {
    this.tool.finish();
  }
}

function rect(a: Point, b: Point): Box {
  return { minX: Math.min(a.x, b.x), minY: Math.min(a.y, b.y), maxX: Math.max(a.x, b.x), maxY: Math.max(a.y, b.y) };
}
