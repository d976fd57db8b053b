// Reshaping the multi-hoop layout: dragging a grid seam shifts the grid on
// that axis (with the registration marks on its seams), dragging a free
// hoop's border moves that hoop. Each drag is one commit.
import { Snapping, snapPoint } from '../../view/view-transform';
import type { Point } from '../../model/path';
import type { ManualHoop, Project } from '../../model/project';
import { StateNode, type ToolPointerInfo } from '../state-node';
import { type SeamAxis, gridSeams, layoutCells, marksOnSeams } from './hoop-layout';
import type { SelectTool } from './select-tool';

export interface SeamStart {
  readonly info: ToolPointerInfo;
  readonly axis: SeamAxis;
}

export class SeamDragging extends StateNode {
  static override id = 'seam_dragging';
  private start: SeamStart | null = null;
  private startOffset: Point = { x: 0, y: 0 };
  private markIds: readonly string[] = [];
  private last: Point | null = null;

  private get tool(): SelectTool {
    return this.parent as SelectTool;
  }

  override onEnter(start: SeamStart) {
    const { context } = this.tool;
    const view = context.view.getState().multiHoop;
    this.start = start;
    this.startOffset = view.offsetMm;
    this.markIds = marksOnSeams(context, gridSeams(layoutCells(context), view.hoopOverlapMm), start.axis);
    this.last = null;
  }

  /** The offset the layout takes for `wanted`: the grid is kept over the design, so the core's cells say how far it went. */
  private reachable(wanted: Point): Point {
    const { context } = this.tool;
    const from = layoutCells(context, this.startOffset)[0];
    const to = layoutCells(context, wanted)[0];
    if (!from || !to) return this.startOffset;
    return { x: this.startOffset.x + to.x - from.x, y: this.startOffset.y + to.y - from.y };
  }

  override onPointerMove(info: ToolPointerInfo) {
    const { axis, info: press } = this.start!;
    const travel = info.point[axis] - press.point[axis];
    const offset = this.reachable({ ...this.startOffset, [axis]: this.startOffset[axis] + travel });
    this.last = offset;
    const shift = { x: offset.x - this.startOffset.x, y: offset.y - this.startOffset.y };
    this.tool.context.gesture.getState().set({ hoopGridOffset: offset, markShift: { ids: this.markIds, ...shift } });
  }

  override onPointerUp() {
    const offset = this.last;
    this.tool.finish();
    if (!offset || (offset.x === this.startOffset.x && offset.y === this.startOffset.y)) return;
    const { context } = this.tool;
    const shift = { x: offset.x - this.startOffset.x, y: offset.y - this.startOffset.y };
    context.editor.getState().commit(this.withOffset(context.editor.getState().project, offset, shift));
    context.view.getState().setMultiHoop({ offsetMm: offset });
  }

  private withOffset(project: Project, offset: Point, shift: Point): Project {
    const marks = new Set(this.markIds);
    const { core } = this.tool.context;
    const objects = project.objects.map((o) => (marks.has(o.id) ? core.transformObject(o, [1, 0, 0, 1, shift.x, shift.y]) : o));
    const next: Project = { ...project, objects };
    if (offset.x === 0 && offset.y === 0) {
      const { multiHoopOffsetMm: _dropped, ...rest } = next;
      return rest;
    }
    return { ...next, multiHoopOffsetMm: { x: offset.x, y: offset.y } };
  }

  override onCancel() {
    this.tool.finish();
  }
}

export interface HoopMoveStart {
  readonly info: ToolPointerInfo;
  readonly index: number;
  readonly hoop: ManualHoop;
}

export class HoopMoving extends StateNode {
  static override id = 'hoop_moving';
  private start: HoopMoveStart | null = null;
  private last: Point | null = null;

  private get tool(): SelectTool {
    return this.parent as SelectTool;
  }

  override onEnter(start: HoopMoveStart) {
    this.start = start;
    this.last = null;
  }

  override onPointerMove(info: ToolPointerInfo) {
    const { hoop, info: press, index } = this.start!;
    const snapping = this.tool.context.view.getState().snapEnabled ? Snapping.On : Snapping.Off;
    this.last = snapPoint({ x: hoop.x + info.point.x - press.point.x, y: hoop.y + info.point.y - press.point.y }, snapping);
    this.tool.context.gesture.getState().set({ hoopMove: { index, d: { x: this.last.x - hoop.x, y: this.last.y - hoop.y } } });
  }

  override onPointerUp() {
    const { hoop, index } = this.start!;
    const to = this.last;
    this.tool.finish();
    if (to && (to.x !== hoop.x || to.y !== hoop.y)) this.tool.context.editor.getState().updateManualHoop(index, { ...hoop, x: to.x, y: to.y });
  }

  override onCancel() {
    this.tool.finish();
  }
}
