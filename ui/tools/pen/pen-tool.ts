// The pen: Bézier paths anchor by anchor. A click places a corner, a drag
// pulls the new anchor's handles out; a click near the first anchor closes
// the path, Enter finishes it open, Escape drops it. While the path exists
// undo and redo step through its anchors.
import type { Anchor, Point } from '../../model/path';
import { Outline } from '../../editor/edits/drawing';
import { copiesAxisId, copyTransforms, magnet } from '../drawing';
import { registerTool } from '../registry';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { ToolContext } from '../tool-context';
import { PenHistory, type PenHistoryState } from './pen-history';
import { PenOverlay } from './PenOverlay';

const CLOSE_PX = 8;
const DRAG_PX = 4;
const SCOPE_OWNER = 'pen';

interface Press {
  readonly index: number;
  readonly startPx: Point;
  dragged: boolean;
  readonly before: PenHistoryState;
}

export class PenTool extends StateNode {
  static override id = 'pen';
  private readonly history = new PenHistory();
  private press: Press | null = null;
  private pointer: Point | null = null;

  constructor(private readonly context: ToolContext) {
    super();
  }

  override onPointerDown(info: ToolPointerInfo) {
    const anchors = this.history.anchors;
    if (anchors.length === 0) this.context.gesture.getState().set({ copies: copyTransforms(this.context) });
    const first = anchors[0];
    if (first && anchors.length >= 3 && this.pixels(first.p, info.point) <= CLOSE_PX) {
      this.finish(Outline.Closed);
      return;
    }
    const before = this.history.checkpoint();
    this.history.add({ p: magnet(this.context, info.point), hIn: null, hOut: null, smooth: false });
    this.press = { index: this.history.anchors.length - 1, startPx: info.canvasPoint, dragged: false, before };
    this.pointer = info.point;
    this.changed();
  }

  override onPointerMove(info: ToolPointerInfo) {
    this.pointer = info.point;
    const press = this.press;
    if (press && (press.dragged || Math.hypot(info.canvasPoint.x - press.startPx.x, info.canvasPoint.y - press.startPx.y) > DRAG_PX)) {
      press.dragged = true;
      const anchors = [...this.history.anchors];
      const { p } = anchors[press.index]!;
      anchors[press.index] = { p, hOut: info.point, hIn: { x: 2 * p.x - info.point.x, y: 2 * p.y - info.point.y }, smooth: true };
      this.history.update(anchors);
    }
    this.show();
  }

  override onPointerUp() {
    this.press = null;
  }

  /** Enter: the path is finished open. */
  override onComplete() {
    if (this.history.active) this.finish(Outline.Open);
  }

  /** Escape or a tab change drops the path; a cancelled drag only takes back its own press. */
  override onCancel() {
    const press = this.press;
    this.press = null;
    if (press) {
      this.history.restore(press.before);
      this.changed();
    } else {
      this.drop();
    }
  }

  override onExit() {
    this.drop();
  }

  /** The context bar's Close. */
  finishClosed() {
    if (this.history.active) this.finish(Outline.Closed);
  }

  private finish(outline: Outline) {
    const anchors = this.history.anchors;
    this.drop();
    if (anchors.length < (outline === Outline.Closed ? 3 : 2)) return;
    const { editor, view } = this.context;
    editor.getState().addDrawnPath({
      kind: 'path',
      path: { subpaths: [{ closed: outline === Outline.Closed, anchors: anchors as Anchor[] }] },
      outline,
      drawColor: view.getState().freehandColorId,
      symmetryId: copiesAxisId(this.context),
    });
    editor.getState().setTool('select');
  }

  private drop() {
    this.press = null;
    this.history.clear();
    this.context.editor.getState().withdrawLocalUndo(SCOPE_OWNER);
    this.context.view.getState().setCanvasBusy(false);
    this.context.gesture.getState().set({ pen: null, copies: [] });
  }

  private changed() {
    const history = this.history;
    if (history.active) {
      this.context.editor.getState().publishLocalUndo({
        owner: SCOPE_OWNER,
        canUndo: history.canUndo(),
        canRedo: history.canRedo(),
        undo: () => {
          history.undo();
          this.changed();
        },
        redo: () => {
          history.redo();
          this.changed();
        },
      });
    }
    this.context.view.getState().setCanvasBusy(history.active);
    this.show();
  }

  private show() {
    this.context.gesture.getState().set({ pen: this.history.active ? { anchors: this.history.anchors, pointer: this.pointer } : null });
  }

  private pixels(a: Point, b: Point): number {
    return Math.hypot(a.x - b.x, a.y - b.y) / this.context.mmPerPixel();
  }
}

registerTool({ id: 'pen', create: (context) => new PenTool(context), Overlay: PenOverlay });
