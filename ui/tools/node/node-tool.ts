// The node tool: anchors and handles of the selected objects' paths. A press
// on an anchor selects it and drags the selected anchors, on a handle drags
// that handle, on the line or empty canvas starts a band that selects the
// anchors inside it, or, when it stays a click on the line, inserts one.
// Alt on an anchor turns it smooth or corner; Delete removes the selected
// anchors and B opens the path at the selected one. Connect, the start point
// and the cover gap are offered by the context menu and the context bar
// (node-menu.ts).
//
//   node.idle → node.banding | node.dragging_nodes | node.dragging_handle → node.idle
//   node.idle → node.joined_pointing | node.joined_dragging → node.idle (joined-editing.ts)
import type { AnchorRef } from '../../engine/operations/nodes';
import type { Path, Point } from '../../model/path';
import { registerTool } from '../registry';
import { StateNode, type ToolPointerInfo } from '../state-node';
import type { ToolContext } from '../tool-context';
import { Banding, type BandStart } from './banding';
import { coverGapMarks, coverGapsOf } from './cover-gaps';
import { deleteNodesCommand, openPathCommand, toggleSmoothCommand } from './node-commands';
import { DraggingHandle, DraggingNodes } from './node-drag';
import { NodeOverlay } from './NodeOverlay';
import { nodeBarState, nodeMenuOptions } from './node-menu';
import { JoinedDragging, JoinedNodes, JoinedPointing } from './joined-editing';
import {
  type AnchorHit,
  anchorAt,
  editableObjects,
  hitAnchor,
  keyRef,
  nodeKey,
  nodeSizes,
  touchFirst,
} from './node-targets';
import { isTouchPrimary } from '../../host/platform';

export interface PressedAnchor {
  readonly id: string;
  readonly ref: AnchorRef;
}

class Idle extends StateNode {
  static override id = 'idle';

  private get tool(): NodeTool {
    return this.parent as NodeTool;
  }

  override onPointerDown(info: ToolPointerInfo) {
    const { tool } = this;
    const hit = tool.hitAt(info);
    if (hit) return this.pressAnchor(info, hit);
    if (tool.joined.press(info)) return;
    if (info.objectId) return this.pressObject(info, info.objectId);
    tool.transition('banding', { info, onObject: false, insert: null } satisfies BandStart);
  }

  override onPointerMove(info: ToolPointerInfo) {
    const hit = this.tool.hitAt(info);
    this.tool.hovered = hit && hit.side === null ? { id: hit.id, ref: hit.ref } : null;
  }

  private pressObject(info: ToolPointerInfo, id: string) {
    const { tool } = this;
    const editor = tool.context.editor.getState();
    const object = editor.project.objects.find((o) => o.id === id);
    if (!object || object.locked) return;
    const extend = info.shiftKey || info.ctrlKey === true;
    const selected = editor.selection.includes(id);
    if (extend) editor.setSelection(selected ? editor.selection.filter((s) => s !== id) : [...editor.selection, id]);
    else if (!selected) editor.setSelection([id]);
    const insert = selected ? tool.insertCandidate(info, id) : null;
    tool.transition('banding', { info, onObject: true, insert } satisfies BandStart);
  }

  private pressAnchor(info: ToolPointerInfo, hit: AnchorHit) {
    const { tool } = this;
    tool.lastPressed = { id: hit.id, ref: hit.ref };
    // A press beside a small anchor but nearer the line is meant for the line.
    const line = tool.linePress(info, hit);
    if (line) return void tool.transition('banding', { info, onObject: true, insert: line } satisfies BandStart);
    if (hit.side) return void tool.transition('dragging_handle', { info, id: hit.id, ref: hit.ref, side: hit.side });
    const key = nodeKey(hit.id, hit.ref);
    if (info.altKey) return toggleSmoothCommand(tool, [key]);
    if (info.shiftKey || info.ctrlKey === true) {
      const next = new Set(tool.selected);
      if (!next.delete(key)) next.add(key);
      tool.setSelected(next);
      return;
    }
    if (!tool.selected.has(key)) tool.setSelected(new Set([key]));
    tool.transition('dragging_nodes', { info, pressed: { id: hit.id, ref: hit.ref } });
  }
}

export class NodeTool extends StateNode {
  static override id = 'node';
  static override initial = 'idle';
  static override children = () => [Idle, Banding, DraggingNodes, DraggingHandle, JoinedPointing, JoinedDragging];
  context!: ToolContext;
  /** The node selection: keys "<object id>:<subpath>:<anchor>". */
  selected: ReadonlySet<string> = new Set();
  /** The anchor under the pointer and the last one pressed: commands fall back to them. */
  hovered: PressedAnchor | null = null;
  lastPressed: PressedAnchor | null = null;
  /** Connected symmetry shapes, edited through their shared source. */
  readonly joined = new JoinedNodes(this);
  /** Paths shown in place of the objects' own while a drag runs. */
  private drafts: ReadonlyMap<string, Path> = new Map();
  private snap: { x: number; y: number } | null = null;
  private tabId = '';
  private unsubscribe: (() => void) | null = null;
  private shownTargets: { objects: unknown; editable: string; targets: readonly { p: Point; smooth: boolean }[] } | null = null;

  override onEnter() {
    this.tabId = this.context.editor.getState().activeTabId;
    const offEditor = this.context.editor.subscribe(() => this.upkeep());
    let snapping = this.context.view.getState().nodeSnapEnabled;
    const offView = this.context.view.subscribe((v) => {
      if (v.nodeSnapEnabled === snapping) return;
      snapping = v.nodeSnapEnabled;
      this.publish();
    });
    this.unsubscribe = () => {
      offEditor();
      offView();
    };
    this.publish();
  }

  override onExit() {
    this.unsubscribe?.();
    this.unsubscribe = null;
  }

  /** The anchors of the visible objects not being edited, kept while the design and the edited set stay. */
  private snapTargets(editable: readonly { id: string }[]) {
    if (!this.context.view.getState().nodeSnapEnabled) return undefined;
    const objects = this.context.editor.getState().project.objects;
    const ids = editable.map((o) => o.id).join('\u0000');
    if (this.shownTargets?.objects !== objects || this.shownTargets.editable !== ids) {
      const own = new Set(editable.map((o) => o.id));
      const targets = objects
        .filter((o) => o.visible && !own.has(o.id))
        .flatMap((o) => o.path.subpaths.flatMap((sub) => sub.anchors.map((a) => ({ p: a.p, smooth: a.smooth }))));
      this.shownTargets = { objects, editable: ids, targets };
    }
    return this.shownTargets.targets;
  }

  override onCancel() {
    this.showDrafts(new Map(), null);
    this.transition('idle');
  }

  setSelected(keys: ReadonlySet<string>) {
    this.selected = keys;
    this.publish();
  }

  /** Forgets the node selection and the anchors commands fall back to. */
  clearNodes() {
    this.hovered = null;
    this.lastPressed = null;
    this.setSelected(new Set());
  }

  showDrafts(drafts: ReadonlyMap<string, Path>, snap: { x: number; y: number } | null) {
    this.drafts = drafts;
    this.snap = snap;
    this.publish();
  }

  editable() {
    const { project, selection } = this.context.editor.getState();
    return editableObjects(project, selection);
  }

  sizes(info: ToolPointerInfo) {
    return nodeSizes(touchFirst(info));
  }

  hitAt(info: ToolPointerInfo): AnchorHit | null {
    return hitAnchor(this.editable(), info.point, this.context.mmPerPixel(), this.sizes(info));
  }

  /** The nearest point of a selected object's line within reach of the pointer, as an insert place. */
  insertCandidate(info: ToolPointerInfo, id: string) {
    const object = this.editable().find((o) => o.id === id);
    const hit = object && this.context.core.nearestOnPath(object.path, info.point);
    if (!hit || hit.distance > this.sizes(info).lineHit * this.context.mmPerPixel()) return null;
    return { objId: id, sub: hit.sub, seg: hit.segment, t: hit.t };
  }

  /** A press off an anchor's (or handle's) centre with the object's line within reach and nearer. */
  linePress(info: ToolPointerInfo, hit: AnchorHit) {
    const mm = this.context.mmPerPixel();
    const off = Math.hypot(info.point.x - hit.at.x, info.point.y - hit.at.y);
    if (off <= this.sizes(info).offCentre * mm) return null;
    const insert = this.insertCandidate(info, hit.id);
    const object = this.editable().find((o) => o.id === hit.id);
    const near = insert && object ? this.context.core.nearestOnPath(object.path, info.point) : null;
    return insert && near && near.distance < off ? insert : null;
  }

  handleKey(key: string): boolean {
    if (this.joined.key(key)) return true;
    if (key === 'Delete' || key === 'Backspace') {
      deleteNodesCommand(this);
      return true;
    }
    if (key === 'b' || key === 'B') {
      openPathCommand(this);
      return true;
    }
    return false;
  }

  /** Keys whose object is no longer editable or whose anchor is gone are dropped; a tab change drops them all. */
  private upkeep() {
    const { activeTabId } = this.context.editor.getState();
    if (activeTabId !== this.tabId) {
      this.tabId = activeTabId;
      this.hovered = null;
      this.lastPressed = null;
      this.selected = new Set();
      this.joined.selected = new Set();
    }
    this.joined.upkeep();
    const paths = new Map(this.editable().map((o) => [o.id, o.path]));
    const still = (key: string) => {
      const ref = keyRef(key);
      const path = ref && paths.get(ref.id);
      return !!path && !!anchorAt(path, ref);
    };
    const kept = [...this.selected].filter(still);
    if (kept.length !== this.selected.size) this.selected = new Set(kept);
    if (this.lastPressed && !still(nodeKey(this.lastPressed.id, this.lastPressed.ref))) this.lastPressed = null;
    this.publish();
  }

  publish() {
    const editable = this.editable();
    const objects = editable.map((o) => ({ id: o.id, path: this.drafts.get(o.id) ?? o.path }));
    const gapMarks = new Map(editable.map((o) => [o.id, coverGapMarks(this.drafts.get(o.id) ?? o.path, coverGapsOf(o) ?? [])]));
    const drafts = new Map(this.drafts);
    this.context.gesture.getState().set({
      nodes: { objects, selected: this.selected, snap: this.snap, touch: isTouchPrimary(), gapMarks, targets: this.snapTargets(editable) },
      joinedNodes: this.joined.overlay(),
      drafts,
    });
  }
}

export function createNodeTool(context: ToolContext): NodeTool {
  const tool = new NodeTool();
  tool.context = context;
  tool.enter();
  return tool;
}

registerTool({
  id: 'node',
  create: createNodeTool,
  Overlay: NodeOverlay,
  onKey: (machine, key) => machine instanceof NodeTool && machine.handleKey(key),
  menuOptions: (machine) => (machine instanceof NodeTool ? nodeMenuOptions(machine) : {}),
  barState: (machine) => (machine instanceof NodeTool ? nodeBarState(machine) : { run: () => undefined }),
});
