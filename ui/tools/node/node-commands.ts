// The node tool's one-commit commands: delete, open at, insert, turn smooth
// or corner, connect two ends, start the object at an anchor and toggle an
// appliqué's cover gap. Delete, open and smooth act on the node selection,
// else the hovered or the last pressed anchor; the others on the selection.
import type { AnchorRef } from '../../engine/operations/nodes';
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import type { InsertCandidate } from './banding';
import { type CoverGap, coverGapsOf, gapsAfterDelete, gapsAfterInsert } from './cover-gaps';
import { coverGapAt, offersStartAt, sameGap } from './node-offers';
import { keyRef, nodeKey, refsByObject } from './node-targets';
import type { NodeTool } from './node-tool';

type Update = { readonly id: string; readonly path: Path; readonly paramsPatch?: Partial<StitchParams> };

/** The keys a command acts on: the selection, else the hovered anchor, else the last pressed one. */
export function commandKeys(tool: NodeTool): string[] {
  if (tool.selected.size > 0) return [...tool.selected];
  const fallback = tool.hovered ?? tool.lastPressed;
  return fallback ? [nodeKey(fallback.id, fallback.ref)] : [];
}

function commitUpdates(tool: NodeTool, update: readonly Update[]) {
  if (update.length === 0) return;
  const editor = tool.context.editor.getState();
  editor.applyObjectEdits({ update, select: editor.selection });
}

function editableById(tool: NodeTool): Map<string, DesignObject> {
  return new Map(tool.editable().map((o) => [o.id, o]));
}

export function deleteNodesCommand(tool: NodeTool, keys: readonly string[] = commandKeys(tool)) {
  const objects = editableById(tool);
  const update: Update[] = [];
  for (const [id, refs] of refsByObject(keys)) {
    const object = objects.get(id);
    const path = object && tool.context.core.deleteNodes(object.path, refs);
    if (!object || !path) continue;
    const gaps = coverGapsOf(object);
    update.push({ id, path, ...(gaps ? { paramsPatch: { coverGaps: gapsAfterDelete(gaps, object.path, refs) } as Partial<StitchParams> } : {}) });
  }
  commitUpdates(tool, update);
  tool.clearNodes();
}

export function toggleSmoothCommand(tool: NodeTool, keys: readonly string[] = commandKeys(tool)) {
  const objects = editableById(tool);
  const update: Update[] = [];
  for (const [id, refs] of refsByObject(keys)) {
    const object = objects.get(id);
    if (!object) continue;
    let path: Path | null = object.path;
    for (const ref of refs) path = path && tool.context.core.toggleSmooth(path, ref);
    if (path) update.push({ id, path });
  }
  commitUpdates(tool, update);
}

export function insertNodeCommand(tool: NodeTool, at: InsertCandidate) {
  const object = editableById(tool).get(at.objId);
  const path = object && tool.context.core.insertNode(object.path, at.sub, at.seg, at.t);
  if (!object || !path) return;
  const ref = { sub: at.sub, idx: at.seg + 1 };
  const gaps = coverGapsOf(object);
  commitUpdates(tool, [
    { id: object.id, path, ...(gaps ? { paramsPatch: { coverGaps: gapsAfterInsert(gaps, ref.sub, ref.idx) } as Partial<StitchParams> } : {}) },
  ]);
  tool.lastPressed = { id: object.id, ref };
  tool.setSelected(new Set([nodeKey(object.id, ref)]));
}

/** The anchor B opens at: the one selected node, else the hovered or last pressed, else the first closed subpath of the one selected object. */
export function openTarget(tool: NodeTool): ({ id: string } & AnchorRef) | null {
  if (tool.selected.size === 1) return keyRef([...tool.selected][0]!);
  if (tool.selected.size === 0) {
    const fallback = tool.hovered ?? tool.lastPressed;
    if (fallback) return { id: fallback.id, ...fallback.ref };
  }
  const editable = tool.editable();
  const { selection } = tool.context.editor.getState();
  if (selection.length !== 1 || editable.length !== 1) return null;
  const sub = editable[0]!.path.subpaths.findIndex((s) => s.closed);
  return sub >= 0 ? { id: editable[0]!.id, sub, idx: 0 } : null;
}

/** The path opened at the anchor; a line or satin keeps its params, anything else becomes a running line. */
export function openPathCommand(tool: NodeTool, target = openTarget(tool)) {
  const object = target && editableById(tool).get(target.id);
  const path = object && tool.context.core.openAtNode(object.path, target);
  if (!object || !path) return;
  const keeps = object.params.mode === 'running' || object.params.mode === 'satin';
  const editor = tool.context.editor.getState();
  const opened: DesignObject = { ...object, path, params: keeps ? object.params : tool.context.settings.runningDefaults() };
  editor.commit({ ...editor.project, objects: editor.project.objects.map((o) => (o === object ? opened : o)) }, editor.selection);
  tool.clearNodes();
}

/** The two selected ends, when the store would join them. */
export function connectablePair(tool: NodeTool): readonly [string, string] | null {
  const keys = [...tool.selected];
  if (keys.length !== 2) return null;
  const [first, second] = keys as [string, string];
  return tool.context.editor.getState().canConnectNodes(first, second) ? [first, second] : null;
}

export function connectNodesCommand(tool: NodeTool) {
  const keys = [...tool.selected];
  if (keys.length === 2 && tool.context.editor.getState().connectNodes(keys[0]!, keys[1]!)) tool.clearNodes();
}

export type StartTarget = { readonly id: string } & AnchorRef;

/** The one selected anchor, when its object may start there. */
export function startTarget(tool: NodeTool): StartTarget | null {
  const ref = tool.selected.size === 1 ? keyRef([...tool.selected][0]!) : null;
  const object = ref && editableById(tool).get(ref.id);
  return object && offersStartAt(object, ref) ? ref : null;
}

/** The object starts at the anchor; its anchors are renumbered, so the node keys no longer name the same ones. */
export function setStartCommand(tool: NodeTool, target: StartTarget | null = startTarget(tool)) {
  if (!target) return;
  tool.context.editor.getState().setObjectPathStart(target.id, target.sub, target.idx);
  tool.clearNodes();
}

export interface CoverGapTarget {
  readonly id: string;
  readonly gap: CoverGap;
  /** The object has that very gap already; the toggle removes it. */
  readonly active: boolean;
}

/** The cover gap the node selection marks on one appliqué. */
export function coverGapTarget(tool: NodeTool): CoverGapTarget | null {
  const byObject = refsByObject(tool.selected);
  if (byObject.size !== 1) return null;
  const [[id, refs]] = [...byObject] as [[string, AnchorRef[]]];
  const object = editableById(tool).get(id);
  const gap = object ? coverGapAt(object, refs) : null;
  if (!object || !gap) return null;
  return { id, gap, active: (coverGapsOf(object) ?? []).some((g) => sameGap(g, gap)) };
}

export function toggleCoverGapCommand(tool: NodeTool, target: CoverGapTarget | null = coverGapTarget(tool)) {
  const object = target && editableById(tool).get(target.id);
  if (!target || !object) return;
  const gaps = coverGapsOf(object) ?? [];
  const next = target.active ? gaps.filter((g) => !sameGap(g, target.gap)) : [...gaps, target.gap];
  tool.context.editor.getState().setCoverGaps(target.id, next);
}
