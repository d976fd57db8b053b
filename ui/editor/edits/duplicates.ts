// Duplicating the selection: copies in place or moved, a grid of copies
// filling the hoop, and rows and columns of copies. Each is one commit.
import type { LinearSpec } from '../../engine/operations/arrangement';
import type { Point } from '../../model/path';
import type { DesignObject, Project } from '../../model/project';
import type { EditorChange } from '../store/editor-state';
import { type Edit, boundsOf, commit, selectedUnlocked, withObjects } from './edit';
import { type Cloned, cloneObjects, generatorKinds, relinkCopies, symmetryCopyData } from './clone';
import { FULL_UPKEEP, mapObjects } from './map-selection';
import { arrangedObjects } from './selection-sets';
import { gridLayoutOf } from './grid-layout';

// Objects times cells a row-and-column duplicate may make.
const MAX_LINEAR_OBJECTS = 10_000;

function copiesOf(e: Edit, objects: readonly DesignObject[]): Cloned {
  return cloneObjects(e, objects, { groups: 'share-partial', generatorKind: generatorKinds(e.state.project) });
}

function moved(e: Edit, copies: readonly DesignObject[], offset: Point): DesignObject[] {
  if (offset.x === 0 && offset.y === 0) return [...copies];
  return e.env.core.mapForEdit({ kind: 'translate', dx: offset.x, dy: offset.y }, copies).objects;
}

function relinked(e: Edit, project: Project, originals: readonly DesignObject[], cloned: Cloned, offset: Point, linkCopies: boolean) {
  return relinkCopies(e, project, {
    originals,
    cloned,
    data: symmetryCopyData(e.state.project),
    textCopies: e.env.lettering.textCopies(e.state.project, originals),
    colors: null,
    offset,
    linkCopies,
  });
}

// Where each copy goes: after the last copied member of a group made new,
// after the last letter of its text, else right after what it copies.
function anchorsOf(e: Edit, originals: readonly DesignObject[], cloned: Cloned): Map<string, string> {
  const project = e.state.project;
  const anchors = new Map<string, string>();
  for (const original of originals) {
    let anchor = original.id;
    const group = original.groupId && cloned.groupMap.has(original.groupId) ? original.groupId : undefined;
    const kind = original.genId ? project.generators?.[original.genId]?.kind : undefined;
    if (group) anchor = originals.filter((o) => o.groupId === group).at(-1)!.id;
    else if (kind === 'text' || kind === 'stitch-text') anchor = project.objects.filter((o) => o.genId === original.genId).at(-1)!.id;
    anchors.set(cloned.idMap.get(original.id) ?? '', anchor);
  }
  return anchors;
}

function duplicate(e: Edit, offset: Point): EditorChange {
  const chosen = new Set(e.state.selection);
  const originals = e.state.project.objects.filter((o) => chosen.has(o.id));
  if (originals.length === 0) return null;
  const cloned = copiesOf(e, originals);
  const copies = moved(e, cloned.copies, offset);
  const anchors = anchorsOf(e, originals, cloned);
  const objects: DesignObject[] = [];
  for (const object of e.state.project.objects) {
    objects.push(object);
    objects.push(...copies.filter((c) => anchors.get(c.id) === object.id));
  }
  const next = relinked(e, withObjects(e.state.project, objects), originals, cloned, offset, true);
  return commit(e, next, copies.map((c) => c.id));
}

/** Copies of the selection (locked objects too) in place, each after what it copies. */
export function duplicateSelection(e: Edit): EditorChange {
  return duplicate(e, { x: 0, y: 0 });
}

export function duplicateSelectionAt(e: Edit, dx: number, dy: number): EditorChange {
  if (!Number.isFinite(dx) || !Number.isFinite(dy)) return null;
  return duplicate(e, { x: dx, y: dy });
}

// A copy of a linked object off the axis of its link cannot be made while
// the link's other members stay behind or cannot move.
function tearsALink(e: Edit, targets: readonly DesignObject[]): boolean {
  const links = (e.state.project.symmetryLinks ?? {}) as Record<string, { axisId?: string }>;
  const axes = new Set(targets.map((o) => o.symmetry && links[o.symmetry.linkId]?.axisId).filter(Boolean));
  const chosen = new Set(targets.map((o) => o.id));
  return e.state.project.objects.some((o) => {
    const axis = o.symmetry && links[o.symmetry.linkId]?.axisId;
    return axis !== undefined && axes.has(axis) && (!chosen.has(o.id) || o.locked);
  });
}

export function duplicateSelectionGrid(e: Edit, request: { readonly count: number; readonly spacingMm: number }): EditorChange {
  const targets = selectedUnlocked(e);
  if (targets.length === 0) return null;
  if (tearsALink(e, targets)) return { symmetryError: 'symmetry.dissolveFirst' };
  const grid = gridLayoutOf(e, targets, request);
  if (!grid) return null;
  const [first, ...rest] = grid.offsets;
  let project = e.state.project;
  if (first!.x !== 0 || first!.y !== 0) {
    project = mapObjects(e, project, targets, { kind: 'translate', dx: first!.x, dy: first!.y }, FULL_UPKEEP) ?? project;
  }
  const selection = targets.map((o) => o.id);
  for (const offset of rest) {
    const cloned = copiesOf(e, targets);
    const copies = moved(e, cloned.copies, offset);
    project = relinked(e, withObjects(project, [...project.objects, ...copies]), targets, cloned, offset, false);
    selection.push(...copies.map((c) => c.id));
  }
  return commit(e, project, selection);
}

/** Copies in rows and columns, laid out in the frame of the view turned by `quarterTurns`. */
export function duplicateSelectionLinear(e: Edit, spec: LinearSpec, quarterTurns: number): EditorChange {
  const arranged = arrangedObjects(e.env, e.state.project, e.state.selection);
  const bounds = boundsOf(e, arranged);
  const layout = bounds && e.env.core.linearLayout(bounds, spec, quarterTurns);
  if (!layout || layout.offsets.length < 2 || arranged.length * layout.offsets.length > MAX_LINEAR_OBJECTS) return null;
  let project = e.state.project;
  const added: DesignObject[] = [];
  for (const offset of layout.offsets.slice(1)) {
    const cloned = copiesOf(e, arranged);
    const copies = moved(e, cloned.copies, offset);
    const last = project.objects.findIndex((o) => o.id === arranged.at(-1)!.id) + 1 + added.length;
    project = withObjects(project, [...project.objects.slice(0, last), ...copies, ...project.objects.slice(last)]);
    project = relinked(e, project, arranged, cloned, offset, false);
    added.push(...copies);
  }
  return commit(e, project, [...arranged.map((o) => o.id), ...added.map((c) => c.id)]);
}
