// The node tool on connected (joined) symmetry shapes: presses on the
// showings of a link's source (joined-nodes.ts), the drags that move its
// nodes or a handle in a variant's frame, the click that inserts a node and
// the band that selects nodes, and Delete and B. Every gesture ends in one
// `editJoinedSource` commit; while a drag runs its draft source is the
// gesture store's `joinedDraft`, which the canvas previews as it will join.
//
//   node.idle → node.joined_pointing | node.joined_dragging → node.idle
import { Snapping, snapPoint } from '../../view/view-transform';
import { transformPath } from '../../view/symmetric-motion';
import type { AnchorRef, HandleSide } from '../../engine/operations/nodes';
import type { Path, Point } from '../../model/path';
import type { Project } from '../../model/project';
import { StateNode, type ToolPointerInfo } from '../state-node';
import {
  type JoinedNodeObject,
  deltaToSource,
  hitJoinedNode,
  joinedInsertAt,
  joinedNodeObjects,
  joinedNodesInside,
  toSource,
} from './joined-nodes';
import { keyRef, nodeKey, refsByObject } from './node-targets';
import type { NodeTool } from './node-tool';
import type { JoinedNodeOverlayState } from '../../view/gesture-store';

const DRAG_START_PX = 5;
const CLICK_PX = 3;

/** What the node tool keeps of joined shapes between gestures: the node selection and a running drag's source. */
export class JoinedNodes {
  selected: ReadonlySet<string> = new Set();
  /** A dragged source by link id, shown in every showing of its link. */
  draft: { readonly linkId: string; readonly path: Path } | null = null;

  constructor(private readonly tool: NodeTool) {}

  objects(): JoinedNodeObject[] {
    const { core, editor } = this.tool.context;
    const { project, selection } = editor.getState();
    return joinedNodeObjects(core, project, selection);
  }

  byId(id: string): JoinedNodeObject | undefined {
    return this.objects().find((o) => o.id === id);
  }

  /** Takes a press meant for a joined shape; false leaves it to the ordinary node tool. */
  press(info: ToolPointerInfo): boolean {
    const objects = this.objects();
    if (objects.length === 0) return false;
    const { tool } = this;
    const mm = tool.context.mmPerPixel();
    const sizes = tool.sizes(info);
    const hit = hitJoinedNode(objects, info.point, mm, sizes);
    if (hit) {
      const key = nodeKey(hit.object.id, hit.ref);
      if (hit.side) return this.drag(info, hit.object, hit.ref, hit.side);
      if (info.altKey) {
        this.commitEach(hit.object, [hit.ref], (path, ref) => tool.context.core.toggleSmooth(path, ref));
        return true;
      }
      if (info.shiftKey || info.ctrlKey === true) {
        // Nodes are edited together only within one showing.
        const next = new Set([...this.selected].filter((k) => keyRef(k)?.id === hit.object.id));
        if (!next.delete(key)) next.add(key);
        this.select(next);
        return true;
      }
      if (!this.selected.has(key)) this.select(new Set([key]));
      return this.drag(info, hit.object, hit.ref, null);
    }
    const insert = joinedInsertAt(tool.context.core, objects, info.point, sizes.lineHit * mm);
    // Empty canvas bands joined nodes when nothing else has nodes; a press on another object selects it as usual.
    if (insert || (!info.objectId && tool.editable().length === 0)) {
      tool.transition('joined_pointing', { info, insert } satisfies JoinedPointingStart);
      return true;
    }
    return false;
  }

  /** Delete and B on the selected nodes; false when none is selected. */
  key(key: string): boolean {
    const [first] = refsByObject(this.selected);
    if (!first) return false;
    const object = this.byId(first[0]);
    if (!object) return false;
    const { core } = this.tool.context;
    if (key === 'Delete' || key === 'Backspace') {
      const path = core.deleteNodes(object.source, first[1]);
      if (path) this.commit(object, path);
      this.select(new Set());
      return true;
    }
    if (key === 'b' || key === 'B') {
      this.commitEach(object, first[1], (path, ref) => core.toggleSmooth(path, ref));
      return true;
    }
    return false;
  }

  select(keys: ReadonlySet<string>) {
    this.selected = keys;
    this.tool.publish();
  }

  /** Keys whose showing or anchor is gone are dropped. */
  upkeep() {
    const objects = new Map(this.objects().map((o) => [o.id, o]));
    const kept = [...this.selected].filter((k) => {
      const ref = keyRef(k);
      const object = ref && objects.get(ref.id);
      return !!ref && !!object?.source.subpaths[ref.sub]?.anchors[ref.idx] && !object.hidden.has(`${ref.sub}:${ref.idx}`);
    });
    if (kept.length !== this.selected.size) this.selected = new Set(kept);
  }

  overlay(): JoinedNodeOverlayState | null {
    const objects = this.objects();
    if (objects.length === 0) return null;
    return {
      objects: objects.map((o) => (this.draft?.linkId === o.linkId ? { ...o, path: transformPath(this.draft.path, o.transform) } : o)),
      selected: this.selected,
    };
  }

  commit(object: JoinedNodeObject, path: Path) {
    this.tool.context.editor.getState().editJoinedSource(object.linkId, path);
  }

  private commitEach(object: JoinedNodeObject, refs: readonly AnchorRef[], edit: (path: Path, ref: AnchorRef) => Path | null) {
    let path: Path | null = object.source;
    for (const ref of refs) path = path && edit(path, ref);
    if (path && path !== object.source) this.commit(object, path);
  }

  private drag(info: ToolPointerInfo, object: JoinedNodeObject, ref: AnchorRef, side: HandleSide | null): true {
    this.tool.transition('joined_dragging', { info, object, ref, side } satisfies JoinedDragStart);
    return true;
  }
}

export interface JoinedDragStart {
  readonly info: ToolPointerInfo;
  readonly object: JoinedNodeObject;
  readonly ref: AnchorRef;
  /** The handle pressed, or null for the selected nodes. */
  readonly side: HandleSide | null;
}

export class JoinedDragging extends StateNode {
  static override id = 'joined_dragging';
  private start: JoinedDragStart | null = null;
  private project: Project | null = null;
  private refs: AnchorRef[] = [];
  private excluded: string[] = [];
  private moving = false;
  private last: Path | null = null;
  private unsubscribe: (() => void) | null = null;

  private get tool(): NodeTool {
    return this.parent as NodeTool;
  }

  override onEnter(start: JoinedDragStart) {
    const { tool } = this;
    this.start = start;
    this.project = tool.context.editor.getState().project;
    this.refs = start.side ? [start.ref] : (refsByObject(tool.joined.selected).get(start.object.id) ?? [start.ref]);
    this.excluded = this.project.objects.filter((o) => o.symmetry?.linkId === start.object.linkId).map((o) => o.id);
    this.moving = false;
    this.last = null;
    // Someone else's change of the project (an undo, a load) ends the drag without a commit.
    this.unsubscribe = tool.context.editor.subscribe((s) => {
      if (s.project !== this.project) tool.transition('idle');
    });
  }

  override onExit() {
    this.unsubscribe?.();
    this.unsubscribe = null;
    const { tool } = this;
    tool.joined.draft = null;
    tool.context.gesture.getState().setJoinedDraft(null);
    tool.context.view.getState().setCanvasBusy(false);
    tool.publish();
  }

  override onPointerMove(info: ToolPointerInfo) {
    const { start, tool } = this;
    const from = start!.info.canvasPoint;
    if (!this.moving && Math.hypot(info.canvasPoint.x - from.x, info.canvasPoint.y - from.y) < DRAG_START_PX) return;
    if (!this.moving) tool.context.view.getState().setCanvasBusy(true);
    this.moving = true;
    const path = start!.side ? this.handlePath(info) : this.nodesPath(info);
    if (!path) return;
    this.last = path;
    tool.joined.draft = { linkId: start!.object.linkId, path };
    tool.context.gesture.getState().setJoinedDraft({ ...start!.object.sourceObject, path });
    tool.publish();
  }

  override onPointerUp() {
    const { start, last, tool } = this;
    const unchanged = tool.context.editor.getState().project === this.project;
    tool.transition('idle');
    if (last && unchanged) tool.joined.commit(start!.object, last);
  }

  /** The pointer in the variant's frame, snapped to anchors outside the link unless Alt is held. */
  private snapped(target: Point, info: ToolPointerInfo): Point {
    const { core, view } = this.tool.context;
    const settings = view.getState();
    const reach = this.tool.sizes(info).snapReach * this.tool.context.mmPerPixel();
    const hit = settings.nodeSnapEnabled && !info.altKey ? core.nodeSnapNearest(this.project!.objects, this.excluded, [], target, reach) : null;
    return hit?.p ?? snapPoint(target, settings.snapEnabled ? Snapping.On : Snapping.Off);
  }

  private nodesPath(info: ToolPointerInfo): Path | null {
    const { object, ref, info: from } = this.start!;
    const anchor = object.path.subpaths[ref.sub]?.anchors[ref.idx];
    if (!anchor) return null;
    const target = { x: anchor.p.x + info.point.x - from.point.x, y: anchor.p.y + info.point.y - from.point.y };
    const at = this.snapped(target, info);
    const delta = deltaToSource(object, { x: at.x - anchor.p.x, y: at.y - anchor.p.y });
    return this.tool.context.core.moveNodes(object.source, this.refs, delta);
  }

  private handlePath(info: ToolPointerInfo): Path | null {
    const { object, ref, side } = this.start!;
    const at = this.snapped(info.point, info);
    return this.tool.context.core.moveHandle(object.source, ref, side!, toSource(object, at), info.altKey, info.shiftKey);
  }
}

export interface JoinedPointingStart {
  readonly info: ToolPointerInfo;
  readonly insert: { readonly object: JoinedNodeObject; readonly sub: number; readonly seg: number; readonly t: number } | null;
}

/** A press on a showing's line or on empty canvas: a click inserts a node there (or clears), a drag bands nodes. */
export class JoinedPointing extends StateNode {
  static override id = 'joined_pointing';
  private start: JoinedPointingStart | null = null;

  private get tool(): NodeTool {
    return this.parent as NodeTool;
  }

  override onEnter(start: JoinedPointingStart) {
    this.start = start;
  }

  override onExit() {
    this.tool.context.gesture.getState().set({ band: null });
  }

  override onPointerMove(info: ToolPointerInfo) {
    if (this.isClick(info)) return;
    const a = this.start!.info.point;
    this.tool.context.gesture.getState().set({ band: { x0: a.x, y0: a.y, x1: info.point.x, y1: info.point.y } });
  }

  override onPointerUp(info: ToolPointerInfo) {
    const { start, tool } = this;
    const { joined } = tool;
    const extend = start!.info.shiftKey || start!.info.ctrlKey === true;
    tool.transition('idle');
    if (!this.isClick(info)) {
      const inside = joinedNodesInside(joined.objects(), start!.info.point, info.point);
      return joined.select(new Set(extend ? [...joined.selected, ...inside] : inside));
    }
    const insert = start!.insert;
    if (insert) {
      const path = tool.context.core.insertNode(insert.object.source, insert.sub, insert.seg, insert.t);
      if (!path) return;
      joined.commit(insert.object, path);
      return joined.select(new Set([nodeKey(insert.object.id, { sub: insert.sub, idx: insert.seg + 1 })]));
    }
    if (!extend) joined.select(new Set());
    if (!start!.info.objectId) tool.context.editor.getState().setSelection([]);
  }

  private isClick(info: ToolPointerInfo) {
    const from = this.start!.info.canvasPoint;
    return Math.abs(info.canvasPoint.x - from.x) < CLICK_PX && Math.abs(info.canvasPoint.y - from.y) < CLICK_PX;
  }
}
