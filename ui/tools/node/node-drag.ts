// The two drags of the node tool. Anchors: the selected anchors follow the
// pressed one from 5 px of travel on, snapping to other objects' anchors
// (node snapping) or to the axis magnet, shown as drafts until the release
// commits every moved path at once; an open line's end dropped on its other
// end closes it. A handle: it follows the pointer, its anchor's other handle
// turning with it, and the release sets the path.
import { Snapping, snapPoint } from '../../view/view-transform';
import { symmetricMotion } from '../../view/symmetric-motion';
import type { AnchorRef, HandleSide, SnapHit } from '../../engine/operations/nodes';
import type { Path, Point } from '../../model/path';
import type { DesignObject, Project } from '../../model/project';
import { StateNode, type ToolPointerInfo } from '../state-node';
import { anchorAt, refsByObject } from './node-targets';
import type { NodeTool, PressedAnchor } from './node-tool';

const DRAG_START_PX = 5;

/** The edited objects and their symmetry partners (same link and source): nothing snaps to them. */
function snapExclusions(project: Project, ids: ReadonlySet<string>): string[] {
  const sources = new Set<string>();
  for (const o of project.objects) if (ids.has(o.id) && o.symmetry) sources.add(`${o.symmetry.linkId}/${o.symmetry.sourceId}`);
  return project.objects
    .filter((o) => ids.has(o.id) || (o.symmetry && sources.has(`${o.symmetry.linkId}/${o.symmetry.sourceId}`)))
    .map((o) => o.id);
}

/** The dragged members' paths, with what their mirrored counterparts show meanwhile. */
function withCounterparts(tool: NodeTool, project: Project, paths: ReadonlyMap<string, Path>): Map<string, Path> {
  const preview = symmetricMotion(tool.context.core, project, new Set(paths.keys()), null, paths);
  return new Map([...preview.paths, ...paths]);
}

export interface NodeDragStart {
  readonly info: ToolPointerInfo;
  readonly pressed: PressedAnchor;
}

export class DraggingNodes extends StateNode {
  static override id = 'dragging_nodes';
  private start: NodeDragStart | null = null;
  private project: Project | null = null;
  private origPaths = new Map<string, Path>();
  private refs = new Map<string, AnchorRef[]>();
  private excluded: string[] = [];
  private primary: Point = { x: 0, y: 0 };
  private moving = false;
  private snapTarget: SnapHit | null = null;
  private last: { delta: Point; paths: Map<string, Path> } | null = null;

  private get tool(): NodeTool {
    return this.parent as NodeTool;
  }

  override onEnter(start: NodeDragStart) {
    const { tool } = this;
    this.start = start;
    this.project = tool.context.editor.getState().project;
    const editable = new Map(tool.editable().map((o) => [o.id, o] as const));
    this.refs = new Map([...refsByObject(tool.selected)].filter(([id]) => editable.has(id)));
    this.origPaths = new Map([...this.refs.keys()].map((id) => [id, editable.get(id)!.path]));
    this.excluded = snapExclusions(this.project, new Set(this.refs.keys()));
    const pressed = editable.get(start.pressed.id);
    this.primary = (pressed && anchorAt(pressed.path, start.pressed.ref)?.p) ?? start.info.point;
    this.moving = false;
    this.snapTarget = null;
    this.last = null;
  }

  override onPointerMove(info: ToolPointerInfo) {
    const { start, tool } = this;
    const from = start!.info.canvasPoint;
    if (!this.moving && Math.hypot(info.canvasPoint.x - from.x, info.canvasPoint.y - from.y) < DRAG_START_PX) return;
    this.moving = true;
    const { core, view } = tool.context;
    const target = { x: this.primary.x + info.point.x - start!.info.point.x, y: this.primary.y + info.point.y - start!.info.point.y };
    const settings = view.getState();
    const reach = tool.sizes(info).snapReach * tool.context.mmPerPixel();
    this.snapTarget =
      settings.nodeSnapEnabled && !info.altKey ? core.nodeSnapNearest(this.project!.objects, this.excluded, [], target, reach) : null;
    const position = this.snapTarget?.p ?? snapPoint(target, settings.snapEnabled ? Snapping.On : Snapping.Off);
    const delta = { x: position.x - this.primary.x, y: position.y - this.primary.y };
    const paths = new Map([...this.origPaths].map(([id, path]) => [id, core.moveNodes(path, this.refs.get(id)!, delta)]));
    this.last = { delta, paths };
    tool.showDrafts(withCounterparts(tool, this.project!, paths), this.snapTarget?.p ?? null);
  }

  override onPointerUp(info: ToolPointerInfo) {
    const { tool, last } = this;
    tool.showDrafts(new Map(), null);
    tool.transition('idle');
    if (!last || (last.delta.x === 0 && last.delta.y === 0)) return;
    const paths = new Map(last.paths);
    const closed = this.snapTarget ? null : this.closedLine(paths, info);
    if (closed) paths.set(closed.id, closed.path);
    const editor = tool.context.editor.getState();
    editor.applyObjectEdits({ update: [...paths].map(([id, path]) => ({ id, path })), select: editor.selection });
  }

  override onCancel() {
    this.last = null;
  }

  /** One end of an open line of 4 anchors or more, dropped near its other end, closes the line. */
  private closedLine(paths: ReadonlyMap<string, Path>, info: ToolPointerInfo): { id: string; path: Path } | null {
    if (this.refs.size !== 1) return null;
    const [id, refs] = [...this.refs][0]!;
    if (refs.length !== 1) return null;
    const ref = refs[0]!;
    const path = paths.get(id)!;
    const s = path.subpaths[ref.sub];
    if (!s || s.closed || s.anchors.length < 4 || (ref.idx !== 0 && ref.idx !== s.anchors.length - 1)) return null;
    const other = s.anchors[ref.idx === 0 ? s.anchors.length - 1 : 0]!.p;
    const end = s.anchors[ref.idx]!.p;
    const reach = this.tool.sizes(info).snapReach * this.tool.context.mmPerPixel();
    if (Math.hypot(end.x - other.x, end.y - other.y) > reach) return null;
    const closed = this.tool.context.core.closeAtEnd(path, ref);
    return closed ? { id, path: closed } : null;
  }
}

export interface HandleDragStart {
  readonly info: ToolPointerInfo;
  readonly id: string;
  readonly ref: AnchorRef;
  readonly side: HandleSide;
}

export class DraggingHandle extends StateNode {
  static override id = 'dragging_handle';
  private start: HandleDragStart | null = null;
  private object: DesignObject | null = null;
  private project: Project | null = null;
  private lastPath: Path | null = null;

  private get tool(): NodeTool {
    return this.parent as NodeTool;
  }

  override onEnter(start: HandleDragStart) {
    this.start = start;
    this.project = this.tool.context.editor.getState().project;
    this.object = this.tool.editable().find((o) => o.id === start.id) ?? null;
    this.lastPath = null;
  }

  override onPointerMove(info: ToolPointerInfo) {
    const { start, object, tool } = this;
    if (!object) return;
    const moved = tool.context.core.moveHandle(object.path, start!.ref, start!.side, info.point, info.altKey, info.shiftKey);
    if (!moved) return;
    this.lastPath = moved;
    tool.showDrafts(withCounterparts(tool, this.project!, new Map([[object.id, moved]])), null);
  }

  override onPointerUp() {
    const { object, lastPath, tool } = this;
    tool.showDrafts(new Map(), null);
    tool.transition('idle');
    if (object && lastPath) tool.context.editor.getState().setObjectPath(object.id, lastPath);
  }

  override onCancel() {
    this.lastPath = null;
  }
}
