// What every editing action works on, and the small record helpers they
// share. An action answers the change to merge into the store, or null when
// its input changes nothing (then no undo step is made).
import type { Path } from '../../model/path';
import type { DesignObject, Project } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import { SymmetryError } from '../../engine/operations/files';
import { type CommitOptions, commitProject } from '../store/commit';
import type { EditorEnv } from '../store/editor-env';
import { guidePolyline } from '../store/generators';
import type { EditorChange, EditorFields } from '../store/editor-state';

export interface Edit {
  readonly env: EditorEnv;
  readonly state: EditorFields;
}

export function commit(e: Edit, candidate: Project, selection?: readonly string[], options?: CommitOptions): EditorChange {
  return commitProject(e.env, e.state, candidate, selection, options);
}

/** A registry edit of core: the same project is no change, a SymmetryError is the refusal shown by the panel. */
export function registryEdit(e: Edit, edit: (project: Project) => Project, selection?: readonly string[]): EditorChange {
  let next: Project;
  try {
    next = edit(e.state.project);
  } catch (error) {
    if (error instanceof SymmetryError) return { symmetryError: error.message };
    throw error;
  }
  return next === e.state.project ? null : commit(e, next, selection);
}

export function withObjects(project: Project, objects: readonly DesignObject[]): Project {
  return objects === project.objects ? project : { ...project, objects };
}

/** The objects with `change` applied, the very list when it changed none. */
export function mapObjects(
  project: Project,
  change: (object: DesignObject, index: number) => DesignObject,
): readonly DesignObject[] {
  let out: DesignObject[] | null = null;
  project.objects.forEach((object, i) => {
    const next = change(object, i);
    if (next === object) return;
    out ??= project.objects.slice();
    out[i] = next;
  });
  return out ?? project.objects;
}

/** The record without `keys`, the very record when it had none of them. */
export function without<T extends object>(record: T, ...keys: readonly string[]): T {
  if (!keys.some((key) => key in record)) return record;
  const out = { ...record } as Record<string, unknown>;
  for (const key of keys) delete out[key];
  return out as T;
}

export function isGlyph(object: DesignObject): boolean {
  return !!object.stitchSource;
}

/** The selected objects that are not locked, in stitch order. */
export function selectedUnlocked(e: Edit): DesignObject[] {
  const chosen = new Set(e.state.selection);
  return e.state.project.objects.filter((o) => chosen.has(o.id) && !o.locked);
}

export function byId(project: Project, id: string): DesignObject | undefined {
  return project.objects.find((o) => o.id === id);
}

/** Whether every member of `patch` already has that very value in `record`. */
export function patchChangesNothing(record: object, patch: object): boolean {
  return Object.entries(patch).every(([key, value]) => (record as Record<string, unknown>)[key] === value);
}

// Upkeep after removals and path edits.

/** Generators that follow a removed path object go; their objects become plain. */
export function detachPathGenerators(project: Project, removed: ReadonlySet<string>): Project {
  const gone = Object.entries(project.generators ?? {})
    .filter(([, spec]) => typeof spec.pathId === 'string' && removed.has(spec.pathId))
    .map(([id]) => id);
  if (gone.length === 0) return project;
  const generators = { ...project.generators };
  for (const id of gone) delete generators[id];
  const ids = new Set(gone);
  return { ...project, generators, objects: mapObjects(project, (o) => (o.genId && ids.has(o.genId) ? without(o, 'genId') : o)) };
}

function withoutGuide(params: StitchParams, removed: ReadonlySet<string>): StitchParams {
  const guide = (params as { guidePathId?: string }).guidePathId;
  return guide !== undefined && removed.has(guide) ? without(params, 'guidePathId') : params;
}

/** Fill guides (current and stored params) that name a removed object are dropped. */
export function dropGuideReferences(project: Project, removed: ReadonlySet<string>): Project {
  return withObjects(
    project,
    mapObjects(project, (object) => {
      const params = withoutGuide(object.params, removed);
      let byMode = object.paramsByMode;
      if (byMode) {
        const entries = Object.entries(byMode).map(([mode, p]) => [mode, p && withoutGuide(p, removed)] as const);
        if (entries.some(([mode, p]) => p !== byMode![mode as keyof typeof byMode])) byMode = Object.fromEntries(entries);
      }
      if (params === object.params && byMode === object.paramsByMode) return object;
      return { ...object, params, ...(byMode ? { paramsByMode: byMode } : {}) };
    }),
  );
}

/** A derived guide edited by hand is the user's own from now on. */
export function releaseDerivedGuides(project: Project, edited: ReadonlySet<string>): Project {
  return withObjects(
    project,
    mapObjects(project, (object) => {
      const params = object.params;
      if (params.mode !== 'fill' || !params.guideDerived || !params.guidePathId || !edited.has(params.guidePathId)) return object;
      return { ...object, params: without(params, 'guideDerived') };
    }),
  );
}

/**
 * Fills with a guide derived from their own outline whose path changed get
 * that guide laid along their new shape; a shape that gives no guide keeps
 * the one it had.
 */
export function rederiveGuides(env: EditorEnv, project: Project, edited: ReadonlySet<string>): Project {
  const guides = new Map<string, DesignObject>();
  for (const object of project.objects) {
    const params = object.params;
    if (params.mode !== 'fill' || !params.guideDerived || !params.guidePathId || !edited.has(object.id)) continue;
    const guide = project.objects.find((o) => o.id === params.guidePathId);
    const derived = guide && env.core.guideCurveFromShape(object.path);
    if (guide && derived?.ok) guides.set(guide.id, { ...guide, path: derived.path });
  }
  if (guides.size === 0) return project;
  const withGuides = withObjects(project, mapObjects(project, (o) => guides.get(o.id) ?? o));
  return withObjects(
    withGuides,
    mapObjects(withGuides, (object) => {
      const params = object.params;
      if (params.mode !== 'fill' || !params.guidePathId || !guides.has(params.guidePathId) || !edited.has(object.id)) return object;
      const line = guidePolyline(env, guides.get(params.guidePathId));
      return line ? { ...object, params: { ...params, guideCurve: line.points } } : object;
    }),
  );
}

export interface Bounds {
  readonly minX: number;
  readonly minY: number;
  readonly maxX: number;
  readonly maxY: number;
}

/** The box of the objects' flattened paths, or null when they have no points. */
export function boundsOf(e: Edit, objects: readonly DesignObject[]): Bounds | null {
  return objectBounds(e.env, objects);
}

// Path records never change, so each one's box is asked of core once.
const pathBoxes = new WeakMap<Path, Bounds | null>();

/** The box of the objects' paths flattened at 0.1 mm, or null when they have no points. */
export function objectBounds(env: { readonly core: Pick<EditorEnv['core'], 'pathBoxes'> }, objects: readonly DesignObject[]): Bounds | null {
  const unknown = [...new Set(objects.map((o) => o.path).filter((p) => !pathBoxes.has(p)))];
  if (unknown.length > 0) env.core.pathBoxes(unknown).forEach((box, i) => pathBoxes.set(unknown[i]!, box));
  let out: Bounds | null = null;
  for (const object of objects) {
    const box = pathBoxes.get(object.path);
    if (!box) continue;
    out = out
      ? { minX: Math.min(out.minX, box.minX), minY: Math.min(out.minY, box.minY), maxX: Math.max(out.maxX, box.maxX), maxY: Math.max(out.maxY, box.maxY) }
      : box;
  }
  return out;
}

export function afterRemoval(project: Project, removed: ReadonlySet<string>): Project {
  return dropGuideReferences(detachPathGenerators(project, removed), removed);
}
