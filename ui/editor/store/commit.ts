// The one road by which an edited project becomes the active tab's project.
// Every action builds a candidate from the current project and hands both
// here: the commit keeps the derived structures true (symmetry variants,
// stitch-font glyph poses, generator objects, gradient partners, rotation
// angles, in-the-hoop references), records the previous project as one undo
// snapshot and settles the selection.
//
//   const change = commitProject(env, state, { ...state.project, designName: 'Rose' });
//   if (change) store.setState(change);
//
// The upkeep itself is core's; this file only decides which of it an edit
// can need, so that a commit crosses into core as few times as it can, and
// keeps every record the upkeep left alone.
import type { DesignObject, Project } from '../../model/project';
import { SymmetryError } from '../../engine/operations/files';
import type { EditorEnv } from './editor-env';
import { type EditorChange, type EditorFields, pushPast } from './editor-state';
import { refreshPaths, regenerateGenerator } from './generators';

export interface CommitOptions {
  /** false: colours of the change are not put into `recentColors` (loading). */
  readonly rememberColors?: boolean;
  /** false: rotation angles are not carried through path changes (loading). */
  readonly trackRotations?: boolean;
}

export type CommitState = Pick<EditorFields, 'project' | 'past' | 'selection' | 'symmetryError'>;

/** The change a silent refusal makes: none. */
const REFUSED: EditorChange = {};

/**
 * The commit of `candidate` over the state's project: the partial state to
 * merge. A symmetry refusal answers only {symmetryError}; the stitch-glyph
 * guard refuses with an empty change. Any other failure throws and leaves
 * the store as it was. Every successful call records an undo step.
 */
export function commitProject(
  env: EditorEnv,
  state: CommitState,
  candidate: Project,
  selection?: readonly string[],
  options: CommitOptions = {},
): EditorChange {
  const previous = state.project;
  let next: Project;
  try {
    next = propagate(env, previous, candidate);
    if (!glyphsKeepTheirPose(env, previous, next)) return REFUSED;
    next = letteringUpkeep(env, previous, next);
    next = carryIthThroughPathChange(env, previous, next);
    if (upkeepCanApply(previous, next)) {
      next = env.core.commitUpkeep(previous, next, {
        trackRotations: options.trackRotations ?? true,
        rememberColors: options.rememberColors ?? true,
      });
    }
  } catch (error) {
    if (error instanceof SymmetryError) return { symmetryError: error.message };
    throw error;
  }
  const change: Partial<EditorFields> = { symmetryError: null, past: pushPast(state.past, previous), future: [], project: next };
  const settled = settleSelection(previous, next, selection ?? state.selection, selection !== undefined);
  return settled ? { ...change, selection: settled, imageSelected: false } : change;
}

const holdsIth = (o: DesignObject) => o.params.mode === 'ith' || o.paramsByMode?.ith !== undefined;

/**
 * In-the-hoop objects whose path changed while their parameters stayed
 * the very record take their openings, envelope, zip and attachments along
 * onto the new path.
 */
function carryIthThroughPathChange(env: EditorEnv, previous: Project, next: Project): Project {
  if (previous.objects === next.objects) return next;
  const before = new Map(previous.objects.filter(holdsIth).map((o) => [o.id, o]));
  if (before.size === 0) return next;
  let changed = false;
  const objects = next.objects.map((o) => {
    const old = before.get(o.id);
    if (!old || old.path === o.path) return o;
    const kept = old.params === o.params || (old.paramsByMode?.ith !== undefined && old.paramsByMode.ith === o.paramsByMode?.ith);
    if (!kept) return o;
    changed = true;
    return env.core.remapIthObject(old, o);
  });
  return changed ? { ...next, objects } : next;
}

function hasLinks(project: Project): boolean {
  return !!project.symmetryLinks && Object.keys(project.symmetryLinks).length > 0;
}

function sameStructure(a: Project, b: Project): boolean {
  return (
    a.objects === b.objects &&
    a.generators === b.generators &&
    a.symmetryAxes === b.symmetryAxes &&
    a.symmetryLinks === b.symmetryLinks &&
    a.groupNames === b.groupNames
  );
}

function objectsById(project: Project): Map<string, DesignObject> {
  return new Map(project.objects.map((o) => [o.id, o]));
}

/** Ids of objects whose path is not the record it was (new objects included). */
function idsWithNewPaths(previous: Project, next: Project): Set<string> {
  const before = objectsById(previous);
  const out = new Set<string>();
  for (const object of next.objects) {
    if (before.get(object.id)?.path !== object.path) out.add(object.id);
  }
  return out;
}

// Every step of core's upkeep reads only these members.
function upkeepCanApply(previous: Project, next: Project): boolean {
  return (
    previous.objects !== next.objects ||
    previous.generators !== next.generators ||
    previous.palette !== next.palette ||
    previous.symmetryLinks !== next.symmetryLinks
  );
}

// Propagation concerns the linked objects alone: an edit that changed,
// added or removed none of them, with the registry as it was, has nothing
// to carry.
function touchesLinks(previous: Project, next: Project): boolean {
  if (
    previous.symmetryAxes !== next.symmetryAxes ||
    previous.symmetryLinks !== next.symmetryLinks ||
    previous.groupNames !== next.groupNames ||
    previous.generators !== next.generators
  ) {
    return true;
  }
  const before = new Set(previous.objects);
  const after = new Set(next.objects);
  return (
    next.objects.some((o) => !before.has(o) && o.symmetry) || previous.objects.some((o) => !after.has(o) && o.symmetry)
  );
}

// Variants follow their sources; when that moved a path that a generator or
// guide curve follows, those are refreshed and the variants follow again.
function propagate(env: EditorEnv, previous: Project, candidate: Project): Project {
  if (!hasLinks(candidate) || sameStructure(previous, candidate)) return candidate;
  if (!touchesLinks(previous, candidate)) return refreshPaths(env, candidate, idsWithNewPaths(previous, candidate));
  const propagated = propagateLinked(env, previous, candidate);
  const refreshed = refreshPaths(env, propagated, idsWithNewPaths(previous, propagated));
  return refreshed === propagated ? propagated : propagateLinked(env, propagated, refreshed);
}

/**
 * propagateSymmetry over the objects that carry symmetry data (now or
 * before) alone, so that the rest of a large design does not cross for it;
 * they go back to their places. When the linked objects come back other
 * than one for one (variants made or dropped), the whole project is
 * propagated instead, so that core places them.
 */
export function propagateLinked(env: EditorEnv, previous: Project, next: Project): Project {
  const ids = new Set([...previous.objects, ...next.objects].filter((o) => o.symmetry).map((o) => o.id));
  const whole = () => env.core.propagateSymmetry(previous, next);
  if (previous.objects.every((o) => ids.has(o.id)) && next.objects.every((o) => ids.has(o.id))) return whole();
  const subset = linkedPart(next, ids);
  const out = env.core.propagateSymmetry(linkedPart(previous, ids), subset);
  if (out === subset) return next;
  // Anything beyond the linked objects and the registry is core's to place.
  const keys = new Set([...Object.keys(subset), ...Object.keys(out)]);
  for (const key of keys) {
    if (key === 'objects' || key === 'symmetryAxes' || key === 'symmetryLinks') continue;
    if (out[key as keyof Project] !== subset[key as keyof Project]) return whole();
  }
  if (out.objects.length !== subset.objects.length || out.objects.some((o, i) => o.id !== subset.objects[i]!.id)) return whole();
  let at = 0;
  const objects = next.objects.map((o) => (ids.has(o.id) ? out.objects[at++]! : o));
  const unchanged = objects.every((o, i) => o === next.objects[i]);
  const kept = { ...out, objects: unchanged ? next.objects : objects };
  return next.generators ? { ...kept, generators: next.generators } : kept;
}

// The linked objects with the generators they belong to: a generator left
// without objects would read as one to drop.
function linkedPart(project: Project, ids: ReadonlySet<string>): Project {
  const objects = project.objects.filter((o) => ids.has(o.id));
  if (!project.generators) return { ...project, objects };
  const owners = new Set(objects.map((o) => o.genId).filter((id) => id !== undefined));
  const generators = Object.fromEntries(Object.entries(project.generators).filter(([id]) => owners.has(id)));
  return { ...project, objects, generators };
}

// Stitch-font letters may be moved, turned and mirrored, never scaled or
// sewn in another mode, since their stitches are the font's own.
function glyphsKeepTheirPose(env: EditorEnv, previous: Project, next: Project): boolean {
  if (previous.objects === next.objects) return true;
  const holdsGlyphs = (p: Project) => p.objects.some((o) => o.stitchSource);
  if (!holdsGlyphs(previous) && !holdsGlyphs(next)) return true;
  const before = objectsById(previous);
  for (const object of next.objects) {
    const old = before.get(object.id);
    if (object.stitchSource && (!old || old.path !== object.path)) {
      try {
        env.core.placeStitchGlyph(object);
      } catch {
        return false;
      }
    }
    if (old?.stitchSource && !(object.stitchSource && object.params.mode === 'manual')) {
      if (!becameOutlineText(previous, next, old)) return false;
    }
  }
  return true;
}

function becameOutlineText(previous: Project, next: Project, glyph: DesignObject): boolean {
  if (!glyph.genId) return false;
  return previous.generators?.[glyph.genId]?.kind === 'stitch-text' && next.generators?.[glyph.genId]?.kind === 'text';
}

function letteringUpkeep(env: EditorEnv, previous: Project, next: Project): Project {
  if (!next.generators || Object.keys(next.generators).length === 0) return next;
  let out = env.lettering.followStitchTextPose(previous, next);
  const anchored = env.lettering.keepTextPathAnchors(previous, out);
  out = anchored.project;
  for (const id of anchored.reflow) out = regenerateGenerator(env, out, id, true);
  return out;
}

function variantsOf(object: DesignObject): readonly number[] {
  return object.symmetry?.variants ?? (object.symmetry ? [object.symmetry.variant] : []);
}

/**
 * The selection after the commit, or null to keep it: surviving ids of
 * `wanted` in order, then the objects that replaced removed members of a
 * joined symmetry (same link, a shared variant) in stitch order.
 */
function settleSelection(previous: Project, next: Project, wanted: readonly string[], given: boolean): string[] | null {
  const present = new Set(next.objects.map((o) => o.id));
  if (!given && wanted.every((id) => present.has(id))) return null;
  const before = objectsById(previous);
  const kept = wanted.filter((id) => present.has(id));
  const replacements: string[] = [];
  let replaced = false;
  for (const id of wanted) {
    if (present.has(id)) continue;
    const gone = before.get(id);
    const link = gone?.symmetry && (previous.symmetryLinks?.[gone.symmetry.linkId] as { joined?: unknown } | undefined);
    if (!gone?.symmetry || !link?.joined) continue;
    replaced = true;
    const shared = new Set(variantsOf(gone));
    for (const object of next.objects) {
      if (object.symmetry?.linkId === gone.symmetry.linkId && variantsOf(object).some((v) => shared.has(v))) {
        replacements.push(object.id);
      }
    }
  }
  if (!given && !replaced) return null;
  const order = new Map(next.objects.map((o, i) => [o.id, i]));
  replacements.sort((a, b) => order.get(a)! - order.get(b)!);
  return [...new Set([...kept, ...replacements])];
}
