// Copies of objects for paste and duplication: new ids, colours mapped,
// groups and in-the-hoop references made the copies' own, and the copies
// placed in the registry (core's relinkSymmetryCopies) and given texts of
// their own (lettering's relinkTextCopies).
import type { SymmetryCopyData } from '../../engine/operations/files';
import type { DesignObject, Project } from '../../model/project';
import type { IthParams, StitchParams } from '../../model/stitch-params';
import type { GeneratorRecord, TextCopies } from '../lettering';
import type { Edit } from './edit';
import { without } from './edit';

/** How the copies keep the groups of what they copy. */
export type CopyGroups =
  | 'fresh' // every copied group becomes a new group (paste)
  | 'share-partial'; // a group copied only in part keeps the copies in it (duplicates)

export interface Cloned {
  readonly copies: DesignObject[];
  /** Original id → its copy's id. */
  readonly idMap: ReadonlyMap<string, string>;
  /** Original group id → the copies' group id, for groups made new. */
  readonly groupMap: ReadonlyMap<string, string>;
}

const PARTNER = '~verlauf2';

function isPartner(e: Edit, object: DesignObject): boolean {
  return !!object.genId && e.env.core.isGradientPartner(object);
}

/** The registry, groups and shape generators copies of linked objects need of the project they come from. */
export function symmetryCopyData(project: Project): SymmetryCopyData {
  const joinedMembers: Record<string, string[]> = {};
  const links = (project.symmetryLinks ?? {}) as Record<string, { joined?: unknown }>;
  for (const object of project.objects) {
    const link = object.symmetry?.linkId;
    if (link && links[link]?.joined) (joinedMembers[link] ??= []).push(object.id);
  }
  const shapeGenerators = Object.fromEntries(Object.entries(project.generators ?? {}).filter(([, g]) => g.kind === 'shape'));
  return structuredClone({
    joinedMembers,
    symmetryAxes: project.symmetryAxes ?? {},
    symmetryLinks: project.symmetryLinks ?? {},
    groupNames: project.groupNames ?? {},
    shapeGenerators,
  });
}

function mapColors(object: DesignObject, colors: ReadonlyMap<string, string>): DesignObject {
  const to = (id: string) => colors.get(id) ?? id;
  let out: DesignObject = { ...object, colorId: to(object.colorId) };
  const source = object.stitchSource as { threadIds?: unknown } | undefined;
  if (source && Array.isArray(source.threadIds)) {
    out = { ...out, stitchSource: { ...source, threadIds: source.threadIds.map((id) => (typeof id === 'string' ? to(id) : id)) } };
  }
  const gradient = object.params.mode === 'fill' ? object.params.gradient : undefined;
  if (gradient?.colorId && (object.symmetry || object.stitchPlacement)) {
    out = { ...out, params: { ...object.params, gradient: { ...gradient, colorId: to(gradient.colorId) } } as StitchParams };
  }
  return out;
}

// A fill guided by an object copied with it follows the guide's copy.
function remapGuide(object: DesignObject, ids: ReadonlyMap<string, string>): DesignObject {
  const guide = object.params.mode === 'fill' ? object.params.guidePathId : undefined;
  const copy = guide && ids.get(guide);
  return copy ? { ...object, params: { ...object.params, guidePathId: copy } as StitchParams } : object;
}

function remapIth(e: Edit, object: DesignObject, ids: ReadonlyMap<string, string>): DesignObject {
  const map = Object.fromEntries(ids);
  const params = object.params.mode === 'ith' ? e.env.core.remapIthReferences(object.params, map) : object.params;
  const stored = object.paramsByMode?.ith;
  const byMode = stored ? { ...object.paramsByMode, ith: e.env.core.remapIthReferences(stored as IthParams, map) } : object.paramsByMode;
  if (params === object.params && byMode === object.paramsByMode) return object;
  return { ...object, params, ...(byMode ? { paramsByMode: byMode } : {}) };
}

// Objects of generators that copies cannot join lose them: a copy of a
// shape object gets a generator of its own from the registry's relink, a
// copy of a letter one from lettering; stitch-font letters stand alone.
function ownGenerator(object: DesignObject, kindOf: (generatorId: string) => unknown): DesignObject {
  if (!object.genId) return object;
  const kind = kindOf(object.genId);
  if (object.stitchSource || (kind !== 'shape' && kind !== 'text')) return without(object, 'genId', 'patternPose');
  return object;
}

/** The kinds of the generators of a project's objects. */
export function generatorKinds(project: Project): (generatorId: string) => unknown {
  return (id) => (project.generators?.[id] as GeneratorRecord | undefined)?.kind;
}

export interface CloneOptions {
  readonly groups: CopyGroups;
  /** The kind of a generator the copied objects name. */
  readonly generatorKind: (generatorId: string) => unknown;
  /** Palette id → the id the copies take. */
  readonly colors?: ReadonlyMap<string, string> | null;
}

/**
 * Deep copies with new ids (partners of copied gradient primaries under
 * their primary's copy; partners whose primary is not copied are left out).
 */
export function cloneObjects(e: Edit, objects: readonly DesignObject[], options: CloneOptions): Cloned {
  const { groups, colors } = options;
  const project = e.state.project;
  const idMap = new Map<string, string>();
  for (const object of objects) if (!isPartner(e, object)) idMap.set(object.id, e.env.newId());
  for (const object of objects) {
    const primary = isPartner(e, object) ? idMap.get(object.genId!) : undefined;
    if (primary) idMap.set(object.id, primary + PARTNER);
  }
  const copiedIds = new Set(objects.map((o) => o.id));
  const groupMap = new Map<string, string>();
  const orderGroups = new Map<unknown, string>();
  const groupOf = (group: string) => {
    const partial = project.objects.some((o) => o.groupId === group && !copiedIds.has(o.id));
    if (groups === 'share-partial' && partial) return group;
    if (!groupMap.has(group)) groupMap.set(group, e.env.newId());
    return groupMap.get(group)!;
  };
  const copies: DesignObject[] = [];
  for (const original of objects) {
    const id = idMap.get(original.id);
    if (!id) continue;
    let copy: DesignObject = { ...structuredClone(ownGenerator(original, options.generatorKind)), id };
    if (colors) copy = mapColors(copy, colors);
    if (isPartner(e, original)) copy = { ...copy, genId: idMap.get(original.genId!)! };
    if (copy.groupId) copy = { ...copy, groupId: groupOf(copy.groupId) };
    const source = copy.stitchSource as { colorOrderGroup?: unknown } | undefined;
    if (source?.colorOrderGroup !== undefined) {
      if (!orderGroups.has(source.colorOrderGroup)) orderGroups.set(source.colorOrderGroup, e.env.newId());
      copy = { ...copy, stitchSource: { ...source, colorOrderGroup: orderGroups.get(source.colorOrderGroup) } };
    }
    copies.push(remapGuide(remapIth(e, copy, idMap), idMap));
  }
  // A copy alone in a new group is in no group.
  const sizes = new Map<string, number>();
  for (const copy of copies) if (copy.groupId && [...groupMap.values()].includes(copy.groupId)) sizes.set(copy.groupId, (sizes.get(copy.groupId) ?? 0) + 1);
  const single = copies.map((c) => (c.groupId && sizes.get(c.groupId) === 1 ? without(c, 'groupId') : c));
  return { copies: single, idMap, groupMap };
}

export interface Relinking {
  readonly originals: readonly DesignObject[];
  readonly cloned: Cloned;
  readonly data: SymmetryCopyData;
  readonly textCopies: TextCopies;
  readonly colors: ReadonlyMap<string, string> | null;
  /** How far the copies moved from the originals, for the texts laid out again. */
  readonly offset: { readonly x: number; readonly y: number };
  readonly linkCopies: boolean;
}

/** The project holding the copies with their links, texts and group names made their own. */
export function relinkCopies(e: Edit, project: Project, r: Relinking): Project {
  const pairs = r.originals
    .filter((o) => r.cloned.idMap.has(o.id))
    .map((original) => ({ original, copyId: r.cloned.idMap.get(original.id)! }));
  let next = e.env.core.relinkSymmetryCopies(project, r.data, pairs, r.linkCopies);
  const copies = pairs.map((p) => next.objects.find((o) => o.id === p.copyId)!).filter(Boolean);
  next = e.env.lettering.relinkTextCopies(next, r.originals, copies, r.textCopies, r.colors, r.offset);
  const names = { ...next.groupNames };
  let named = false;
  for (const [from, to] of r.cloned.groupMap) {
    const name = r.data.groupNames[from];
    if (name !== undefined && next.objects.some((o) => o.groupId === to)) {
      names[to] = name;
      named = true;
    }
  }
  return named ? { ...next, groupNames: names } : next;
}
