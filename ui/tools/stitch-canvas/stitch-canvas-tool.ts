// The pointer tool of the stitch-file canvas. A press on a block's thread
// and a drag carry the block (or the selection it belongs to) and release
// moves it; a press elsewhere, or with Shift, draws a marquee that selects
// the blocks it catches; a press that does not travel is a click. The middle
// button, or the left one with Space held, pans. One gesture is at most one
// store edit, made on release.
//
//   const tool = new StitchCanvasTool(host);
//   tool.enter();                 // 'stitch_canvas.idle'
//   tool.pointerDown(info);       // 'stitch_canvas.pointing_block' over a thread
import type { Point } from '../../model/path';
import { clickSelection } from '../../machine-export/stitch-view';
import { StateNode, type ToolPointerInfo } from '../state-node';

/** A press that travels less than this on screen is a click. */
export const DRAG_THRESHOLD_PX = 4;

export interface Rect {
  readonly minX: number;
  readonly minY: number;
  readonly maxX: number;
  readonly maxY: number;
}

/** What the tool reads of and does to the stitch-file view and its store. */
export interface StitchCanvasHost {
  /** The shown block whose thread lies within the hit radius of the point (millimetres). */
  blockAt(point: Point): string | null;
  /** The shown blocks with a stitch inside the rectangle (millimetres). */
  blocksInRect(rect: Rect): readonly string[];
  selection(): readonly string[];
  select(ids: readonly string[]): void;
  moveBlocks(ids: readonly string[], dx: number, dy: number): void;
  /** The blocks being dragged and how far, for their outlines; null when the drag ends. */
  showDrag(drag: { readonly ids: readonly string[]; readonly dx: number; readonly dy: number } | null): void;
  /** The marquee in millimetres; null when it ends. */
  showMarquee(rect: Rect | null): void;
  /** The view moved by this many screen pixels since the pan began; `done` on release. */
  pan(dxPx: number, dyPx: number, done: boolean): void;
}

export interface StitchPointerInfo extends ToolPointerInfo {
  /** Which button pressed: 0 left, 1 middle. */
  readonly button?: number;
  /** Space is held: the left button pans. */
  readonly spaceKey?: boolean;
}

interface Press {
  readonly start: StitchPointerInfo;
  readonly hit: string | null;
}

const travelled = (a: ToolPointerInfo, b: ToolPointerInfo) => Math.hypot(b.canvasPoint.x - a.canvasPoint.x, b.canvasPoint.y - a.canvasPoint.y);

const rectOf = (a: Point, b: Point): Rect => ({ minX: Math.min(a.x, b.x), minY: Math.min(a.y, b.y), maxX: Math.max(a.x, b.x), maxY: Math.max(a.y, b.y) });

export class StitchCanvasTool extends StateNode {
  static override id = 'stitch_canvas';
  static override initial = 'idle';
  static override children = () => [Idle, PointingBlock, DraggingBlocks, Marquee, Panning];

  constructor(readonly host: StitchCanvasHost) {
    super();
  }
}

abstract class ToolState extends StateNode {
  protected get host(): StitchCanvasHost {
    return (this.parent as StitchCanvasTool).host;
  }
  protected click(press: Press): void {
    this.host.select(clickSelection(this.host.selection(), press.hit, press.start.shiftKey ? 'add' : 'replace'));
  }
}

class Idle extends ToolState {
  static override id = 'idle';
  override onPointerDown(info: StitchPointerInfo) {
    if (info.button === 1 || (info.button === 0 && info.spaceKey)) {
      this.parent.transition('panning', info);
      return;
    }
    if (info.button !== undefined && info.button !== 0) return;
    const press: Press = { start: info, hit: this.host.blockAt(info.point) };
    this.parent.transition(press.hit !== null && !info.shiftKey ? 'pointing_block' : 'marquee', press);
  }
}

class PointingBlock extends ToolState {
  static override id = 'pointing_block';
  private press: Press | null = null;
  override onEnter(press: Press) {
    this.press = press;
  }
  override onPointerMove(info: ToolPointerInfo) {
    const press = this.press!;
    if (travelled(press.start, info) <= DRAG_THRESHOLD_PX) return;
    const selected = this.host.selection();
    const ids = selected.includes(press.hit!) ? selected : [press.hit!];
    if (ids !== selected) this.host.select(ids);
    this.parent.transition('dragging_blocks', { start: press.start, ids, at: info });
  }
  override onPointerUp() {
    this.click(this.press!);
    this.parent.transition('idle');
  }
  override onCancel() {
    this.parent.transition('idle');
  }
}

class DraggingBlocks extends ToolState {
  static override id = 'dragging_blocks';
  private drag: { start: ToolPointerInfo; ids: readonly string[]; dx: number; dy: number } | null = null;
  override onEnter({ start, ids, at }: { start: ToolPointerInfo; ids: readonly string[]; at: ToolPointerInfo }) {
    this.drag = { start, ids, dx: 0, dy: 0 };
    this.onPointerMove(at);
  }
  override onPointerMove(info: ToolPointerInfo) {
    const drag = this.drag!;
    drag.dx = info.point.x - drag.start.point.x;
    drag.dy = info.point.y - drag.start.point.y;
    this.host.showDrag({ ids: drag.ids, dx: drag.dx, dy: drag.dy });
  }
  override onPointerUp(info: ToolPointerInfo) {
    this.onPointerMove(info);
    const { ids, dx, dy } = this.drag!;
    this.host.showDrag(null);
    this.host.moveBlocks(ids, dx, dy);
    this.parent.transition('idle');
  }
  override onCancel() {
    this.host.showDrag(null);
    this.parent.transition('idle');
  }
}

class Marquee extends ToolState {
  static override id = 'marquee';
  private press: Press | null = null;
  private dragging = false;
  override onEnter(press: Press) {
    this.press = press;
    this.dragging = false;
  }
  override onPointerMove(info: ToolPointerInfo) {
    const press = this.press!;
    if (!this.dragging && travelled(press.start, info) <= DRAG_THRESHOLD_PX) return;
    this.dragging = true;
    this.host.showMarquee(rectOf(press.start.point, info.point));
  }
  override onPointerUp(info: ToolPointerInfo) {
    const press = this.press!;
    if (this.dragging) {
      this.host.showMarquee(null);
      const caught = this.host.blocksInRect(rectOf(press.start.point, info.point));
      const before = press.start.shiftKey ? this.host.selection() : [];
      this.host.select([...before, ...caught.filter((id) => !before.includes(id))]);
    } else this.click(press);
    this.parent.transition('idle');
  }
  override onCancel() {
    this.host.showMarquee(null);
    this.parent.transition('idle');
  }
}

class Panning extends ToolState {
  static override id = 'panning';
  private start: ToolPointerInfo | null = null;
  override onEnter(info: ToolPointerInfo) {
    this.start = info;
  }
  private offset(info: ToolPointerInfo) {
    return [info.canvasPoint.x - this.start!.canvasPoint.x, info.canvasPoint.y - this.start!.canvasPoint.y] as const;
  }
  override onPointerMove(info: ToolPointerInfo) {
    this.host.pan(...this.offset(info), false);
  }
  override onPointerUp(info: ToolPointerInfo) {
    this.host.pan(...this.offset(info), true);
    this.parent.transition('idle');
  }
  override onCancel() {
    this.host.pan(0, 0, true);
    this.parent.transition('idle');
  }
}
