// Adding, removing and updating objects, and the combined edit list of the
// shape operations.
import type { Path } from '../../model/path';
import type { DesignObject, Project } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import { addObjectsTo } from './link-sources';
import { refreshPaths } from '../store/generators';
import type { EditorChange } from '../store/editor-state';
import {
  type Edit,
  afterRemoval,
  commit,
  isGlyph,
  mapObjects,
  patchChangesNothing,
  releaseDerivedGuides,
  rederiveGuides,
  without,
  withObjects,
} from './edit';

export type ObjectPatch = Partial<Omit<DesignObject, 'id'>>;

// The fields of a stitch-font letter that are the font's own.
const GLYPH_FIELDS = ['path', 'params', 'stitchSource'] as const;

/** What a patch may do to a stitch-font letter. */
type GlyphPatches =
  | 'keep-font-fields' // patches of many objects leave the letters' path, params and source alone
  | 'as-given'; // one object's patch goes to the commit, whose guard refuses what a letter cannot take

/**
 * Appends copies of the objects. With an axis id they become the sources of
 * a new copy link on it; with the id of a copy link they join it as sources,
 * drawn as its member `variant` (so they are mapped back to the source's
 * place first), and the link's copies are made anew.
 */
export function addObjects(e: Edit, objects: readonly DesignObject[], symmetryId?: string, variant = 0): EditorChange {
  return addObjectsTo(e, e.state.project, objects, symmetryId, variant);
}

export function removeObjects(e: Edit, ids: readonly string[]): EditorChange {
  const project = e.state.project;
  const removed = new Set(ids.filter((id) => project.objects.some((o) => o.id === id)));
  if (removed.size === 0) return null;
  // A removed gradient partner takes the gradient of its primary with it.
  const primaries = new Set(
    project.objects.filter((o) => removed.has(o.id) && e.env.core.isGradientPartner(o) && o.genId).map((o) => o.genId!),
  );
  const kept = project.objects
    .filter((o) => !removed.has(o.id))
    .map((o) => (primaries.has(o.id) ? e.env.core.withoutGradient(o) : o));
  const next = afterRemoval(withObjects(project, kept), removed);
  return commit(e, next, e.state.selection.filter((id) => !removed.has(id)));
}

function patched(object: DesignObject, patch: ObjectPatch): DesignObject {
  if (patchChangesNothing(object, patch)) return object;
  return { ...object, ...patch, id: object.id };
}

export function updateObject(e: Edit, id: string, patch: ObjectPatch): EditorChange {
  return patchObjects(e, [{ id, partial: patch }], 'as-given');
}

export function updateObjectsMany(e: Edit, list: readonly { readonly id: string; readonly partial: ObjectPatch }[]): EditorChange {
  return patchObjects(e, list, 'keep-font-fields');
}

function patchObjects(
  e: Edit,
  list: readonly { readonly id: string; readonly partial: ObjectPatch }[],
  glyphs: GlyphPatches,
): EditorChange {
  const patches = new Map(list.map((item) => [item.id, item.partial]));
  const objects = mapObjects(e.state.project, (object) => {
    let patch = patches.get(object.id);
    if (!patch) return object;
    if (glyphs === 'keep-font-fields' && isGlyph(object)) patch = without(patch, ...GLYPH_FIELDS);
    return patched(object, patch);
  });
  return objects === e.state.project.objects ? null : commit(e, withObjects(e.state.project, objects));
}

export function updateParams(e: Edit, id: string, params: StitchParams): EditorChange {
  return updateParamsMany(e, [{ id, params }]);
}

export function updateParamsMany(e: Edit, list: readonly { readonly id: string; readonly params: StitchParams }[]): EditorChange {
  const wanted = new Map(list.map((item) => [item.id, item.params]));
  const objects = mapObjects(e.state.project, (object) => {
    const params = wanted.get(object.id);
    return params && !isGlyph(object) && params !== object.params ? { ...object, params: structuredClone(params) } : object;
  });
  return objects === e.state.project.objects ? null : commit(e, withObjects(e.state.project, objects));
}

function withPath(object: DesignObject, path: Path, paramsPatch?: Partial<StitchParams>): DesignObject {
  const params = paramsPatch ? ({ ...object.params, ...paramsPatch } as StitchParams) : object.params;
  return { ...without(object, 'genId'), path: structuredClone(path), params };
}

export function setObjectPath(e: Edit, id: string, path: Path, paramsPatch?: Partial<StitchParams>): EditorChange {
  const target = e.state.project.objects.find((o) => o.id === id);
  if (!target || isGlyph(target)) return null;
  const edited = withObjects(e.state.project, mapObjects(e.state.project, (o) => (o.id === id ? withPath(o, path, paramsPatch) : o)));
  const ids = new Set([id]);
  return commit(e, rederiveGuides(e.env, releaseDerivedGuides(refreshPaths(e.env, edited, ids), ids), ids));
}

export interface ObjectEdits {
  readonly update?: readonly { readonly id: string; readonly path: Path; readonly paramsPatch?: Partial<StitchParams> }[];
  readonly remove?: readonly string[];
  readonly add?: readonly DesignObject[];
  readonly select?: readonly string[];
  readonly addAtBottom?: boolean;
  /** Added object id → the removed object whose place it takes. */
  readonly addSlot?: Readonly<Record<string, string>>;
}

/** The edit list of the boolean, knife, break-apart and patch operations. */
export function applyObjectEdits(e: Edit, edits: ObjectEdits): EditorChange {
  const project = e.state.project;
  const update = edits.update ?? [];
  const removed = new Set((edits.remove ?? []).filter((id) => project.objects.some((o) => o.id === id)));
  const added = (edits.add ?? []).map((o) => structuredClone(o));
  const touched = new Set([...removed, ...update.map((u) => u.id)]);
  if ((removed.size > 0 || added.length > 0) && project.objects.some((o) => touched.has(o.id) && o.symmetry)) {
    return { symmetryError: 'symmetry.dissolveFirst' };
  }
  if (update.length === 0 && removed.size === 0 && added.length === 0) return null;
  const updates = new Map(update.map((u) => [u.id, u]));
  const slots = edits.addSlot ?? {};
  const slotted = new Map<string, DesignObject[]>();
  const loose: DesignObject[] = [];
  for (const object of added) {
    const slot = slots[object.id];
    if (slot !== undefined && removed.has(slot)) slotted.set(slot, [...(slotted.get(slot) ?? []), object]);
    else loose.push(object);
  }
  const firstRemoved = project.objects.findIndex((o) => removed.has(o.id));
  const objects: DesignObject[] = edits.addAtBottom ? [...loose] : [];
  project.objects.forEach((object, i) => {
    if (!edits.addAtBottom && i === firstRemoved) objects.push(...loose);
    if (removed.has(object.id)) {
      objects.push(...(slotted.get(object.id) ?? []));
      return;
    }
    const u = updates.get(object.id);
    objects.push(u ? withPath(object, u.path, u.paramsPatch) : object);
  });
  if (!edits.addAtBottom && firstRemoved < 0) objects.push(...loose);
  let next = withObjects(project, objects);
  next = motifsFollowSlots(e, next, slotted);
  next = refreshPaths(e.env, afterRemoval(next, removed), new Set(updates.keys()));
  const present = new Set(next.objects.map((o) => o.id));
  const wanted = edits.select ?? added.map((o) => o.id);
  return commit(e, next, wanted.filter((id) => present.has(id)));
}

// In-the-hoop motif steps that named a removed object name the objects that took its place.
function motifsFollowSlots(e: Edit, project: Project, slotted: ReadonlyMap<string, DesignObject[]>): Project {
  if (slotted.size === 0 || !project.objects.some((o) => o.params.mode === 'ith')) return project;
  const split: Record<string, string[]> = {};
  for (const [removed, objects] of slotted) split[removed] = objects.map((o) => o.id);
  return e.env.core.expandIthMotifReferences(project, split);
}
