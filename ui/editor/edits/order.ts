// Stitch order and groups.
import type { DesignObject } from '../../model/project';
import type { EditorChange } from '../store/editor-state';
import { type Edit, commit, mapObjects, without, withObjects } from './edit';

function sameOrder(a: readonly DesignObject[], b: readonly DesignObject[]): boolean {
  return a.length === b.length && a.every((o, i) => o === b[i]);
}

function reordered(e: Edit, objects: readonly DesignObject[]): EditorChange {
  return sameOrder(objects, e.state.project.objects) ? null : commit(e, withObjects(e.state.project, objects));
}

export function reorderObject(e: Edit, id: string, index: number): EditorChange {
  const objects = e.state.project.objects;
  const from = objects.findIndex((o) => o.id === id);
  if (from < 0 || objects.length < 2) return null;
  const to = Math.min(objects.length - 1, Math.max(0, Math.round(index)));
  if (to === from) return null;
  const rest = objects.filter((_, i) => i !== from);
  return reordered(e, [...rest.slice(0, to), objects[from]!, ...rest.slice(to)]);
}

/** Only a permutation of every object id is taken. */
export function applyObjectOrder(e: Edit, ids: readonly string[]): EditorChange {
  const byId = new Map(e.state.project.objects.map((o) => [o.id, o]));
  if (ids.length !== byId.size || new Set(ids).size !== ids.length || !ids.every((id) => byId.has(id))) return null;
  return reordered(e, ids.map((id) => byId.get(id)!));
}

function inGroup(object: DesignObject, groupId: string | undefined): DesignObject {
  if (object.groupId === groupId) return object;
  return groupId === undefined ? without(object, 'groupId') : { ...object, groupId };
}

export function moveObjectsRelative(e: Edit, ids: readonly string[], beforeId: string | null, groupId?: string): EditorChange {
  const moving = new Set(ids);
  if (beforeId !== null && moving.has(beforeId)) return null;
  const objects = e.state.project.objects;
  const moved = objects.filter((o) => moving.has(o.id)).map((o) => inGroup(o, groupId));
  if (moved.length === 0) return null;
  const rest = objects.filter((o) => !moving.has(o.id));
  const at = rest.findIndex((o) => o.id === beforeId);
  const insertAt = at < 0 ? rest.length : at;
  return reordered(e, [...rest.slice(0, insertAt), ...moved, ...rest.slice(insertAt)]);
}

export function moveObjectRelative(e: Edit, id: string, beforeId: string | null, groupId?: string): EditorChange {
  return moveObjectsRelative(e, [id], beforeId, groupId);
}

function selectedTo(e: Edit, end: 'front' | 'back'): EditorChange {
  const selected = new Set(e.state.selection);
  const picked = e.state.project.objects.filter((o) => selected.has(o.id));
  if (picked.length === 0) return null;
  const rest = e.state.project.objects.filter((o) => !selected.has(o.id));
  return reordered(e, end === 'front' ? [...rest, ...picked] : [...picked, ...rest]);
}

/** The selection is stitched last. */
export const bringToFront = (e: Edit): EditorChange => selectedTo(e, 'front');
/** The selection is stitched first. */
export const sendToBack = (e: Edit): EditorChange => selectedTo(e, 'back');

function regroupSelection(e: Edit, groupId: string | undefined): EditorChange {
  const selected = new Set(e.state.selection);
  const objects = mapObjects(e.state.project, (o) => (selected.has(o.id) ? inGroup(o, groupId) : o));
  return objects === e.state.project.objects ? null : commit(e, withObjects(e.state.project, objects));
}

export function groupSelection(e: Edit): EditorChange {
  return e.state.selection.length === 0 ? null : regroupSelection(e, e.env.newId());
}

export const ungroupSelection = (e: Edit): EditorChange => regroupSelection(e, undefined);

export function renameGroup(e: Edit, id: string, name: string): EditorChange {
  const project = e.state.project;
  const trimmed = name.trim();
  const names = project.groupNames ?? {};
  if ((names[id] ?? '') === trimmed) return null;
  const groupNames = trimmed ? { ...names, [id]: trimmed } : without(names, id);
  const next = Object.keys(groupNames).length > 0 ? { ...project, groupNames } : without(project, 'groupNames');
  return commit(e, next);
}
