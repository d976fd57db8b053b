// The pen: Bézier paths anchor by anchor. A click places a corner, a drag
// pulls the new anchor's handles out; a click near the first anchor closes
// the path, Enter finishes it open, Escape drops it. While the path exists
// undo and redo step through its anchors.
import type { Anchor, Path, Point } from '../../model/path';
import type { Project } from '../../model/project';
import { Outline } from '../../editor/edits/drawing';
import { SymmetryError } from '../../engine/operations/files';
import {
  type JoinedRegion,
  REGION_SNAP_PX,
  copiesAxisId,
  copyTransforms,
  isClosedShape,
  joinedDraftObject,
  joinedRegion,
  magnet,
} from '../drawing';
import { registerTool } from '../registry';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { ToolContext } from '../tool-context';
import { PenHistory, type PenHistoryState } from './pen-history';
import { PenOverlay } from './PenOverlay';

const CLOSE_PX = 8;
const DRAG_PX = 4;
const SCOPE_OWNER = 'pen';

/** The joined symmetry region a path is drawn into, and what it was drawn over. */
interface RegionDrawing {
  readonly region: JoinedRegion;
  readonly tabId: string;
  readonly project: Project;
}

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
  private joined: RegionDrawing | null = null;

  constructor(private readonly context: ToolContext) {
    super();
  }

  override onPointerDown(info: ToolPointerInfo) {
    const anchors = this.history.anchors;
    if (anchors.length === 0) this.start();
    const first = anchors[0];
    if (first && anchors.length >= 3 && this.pixels(first.p, info.point) <= CLOSE_PX) {
      this.finish(Outline.Closed);
      return;
    }
    const before = this.history.checkpoint();
    this.history.add({ p: this.ontoRegionEdge(magnet(this.context, info.point)), hIn: null, hOut: null, smooth: false });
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
    // A path from outside the region back out of it encloses its area: done.
    const anchors = this.history.anchors;
    if (this.joined && anchors.length >= 2 && this.regionShape(this.joined.region, anchors)?.subpaths[0]?.closed) this.finish(Outline.Open);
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

  private start() {
    const region = joinedRegion(this.context);
    const { activeTabId, project } = this.context.editor.getState();
    this.joined = region ? { region, tabId: activeTabId, project } : null;
    this.context.gesture.getState().set({ copies: copyTransforms(this.context) });
  }

  private finish(outline: Outline) {
    const anchors = this.history.anchors;
    const joined = this.joined;
    this.drop();
    if (anchors.length < (outline === Outline.Closed ? 3 : 2)) return;
    const { editor, view } = this.context;
    let path: Path | null = { subpaths: [{ closed: outline === Outline.Closed, anchors: anchors as Anchor[] }] };
    if (joined) {
      const { activeTabId, project } = editor.getState();
      if (activeTabId !== joined.tabId || project !== joined.project) return;
      if (outline === Outline.Open) path = this.regionShape(joined.region, anchors);
      if (!path) return;
    }
    editor.getState().addDrawnPath({
      kind: 'path',
      path,
      outline: isClosedShape(path) ? Outline.Closed : Outline.Open,
      drawColor: view.getState().freehandColorId,
      ...(joined ? { symmetryId: joined.region.axis.id, joinedSector: joined.region.sector } : { symmetryId: copiesAxisId(this.context) }),
    });
    editor.getState().setTool('select');
  }

  /** Inside the region, a point this close to a mirror line goes onto it; points farther in, or outside, stay. */
  private ontoRegionEdge(p: Point): Point {
    const region = this.joined?.region;
    if (!region || !this.context.core.inSector(region.axis, region.sector, p)) return p;
    return this.context.core.clampToSector(region.axis, region.sector, p, REGION_SNAP_PX * this.context.mmPerPixel());
  }

  /** The open path completed into the region's shape: closed along the region's edge when both its ends lie outside. */
  private regionShape(region: JoinedRegion, anchors: readonly Anchor[]): Path | null {
    try {
      return this.context.core.closeLineThroughRegion({ subpaths: [{ closed: false, anchors: anchors as Anchor[] }] }, region.axis, region.sector);
    } catch (error) {
      if (error instanceof SymmetryError) return null;
      throw error;
    }
  }

  /** What the path would add, for the joined preview. */
  private draft(): void {
    const anchors = this.history.anchors;
    if (!this.joined || anchors.length < 2) {
      this.context.gesture.getState().setJoinedDraft(null);
      return;
    }
    const path = this.regionShape(this.joined.region, anchors);
    const drawColor = this.context.view.getState().freehandColorId;
    this.context.gesture.getState().setJoinedDraft(path ? joinedDraftObject(this.context, { kind: 'path', path, drawColor }) : null);
  }

  private drop() {
    this.press = null;
    this.history.clear();
    this.context.editor.getState().withdrawLocalUndo(SCOPE_OWNER);
    this.context.view.getState().setCanvasBusy(false);
    this.joined = null;
    this.context.gesture.getState().set({ pen: null, copies: [], joinedDraft: null });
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
    this.draft();
  }

  private show() {
    this.context.gesture.getState().set({ pen: this.history.active ? { anchors: this.history.anchors, pointer: this.pointer } : null });
  }

  private pixels(a: Point, b: Point): number {
    return Math.hypot(a.x - b.x, a.y - b.y) / this.context.mmPerPixel();
  }
}

registerTool({ id: 'pen', create: (context) => new PenTool(context), Overlay: PenOverlay });
