// Combining the selected shapes into one, and knocking out overlaps.
import type { BooleanOp } from '../../engine/operations/geometry';
import type { DesignObject } from '../../model/project';
import type { EditorEnv } from '../store/editor-env';
import { NO_CHANGE, type ShapeResult, isSelected, pieceOf } from './shape-result';

// Area a knock-out must take before it counts as a change.
const AREA_EPSILON_MM2 = 1e-6;

/**
 * One piece of the first selected object (in stitch order) with the
 * combined path, in its place; difference takes the others from the first.
 */
export function booleanCombine(env: EditorEnv, objects: readonly DesignObject[], ids: readonly string[], op: BooleanOp): ShapeResult {
  const selected = objects.filter(isSelected(ids));
  if (selected.length < 2) return { status: 'needTwo' };
  if (op === 'union' && selected.some((o) => o.path.subpaths.some((s) => !s.closed))) return { status: 'openPath' };
  const path = env.core.booleanPathOp(op, selected.map((o) => o.path));
  if (!path) return { status: 'empty' };
  const piece = pieceOf(env, selected[0]!, path);
  return { status: 'ok', edits: { remove: selected.map((o) => o.id), add: [piece], select: [piece.id] } };
}

function areaOf(env: EditorEnv, object: DesignObject): number {
  return env.core.regionArea(env.core.pathRegion(object.path));
}

/**
 * Each object of the set minus all that is stitched after it. Locked
 * objects still cut the ones below them but are not cut themselves.
 */
export function knockOut(env: EditorEnv, objects: readonly DesignObject[], ids: readonly string[]): ShapeResult {
  const set = objects.filter(isSelected(ids));
  if (set.length < 2) return { status: 'needTwo' };
  const update: { id: string; path: DesignObject['path'] }[] = [];
  const remove: string[] = [];
  set.forEach((object, i) => {
    const later = set.slice(i + 1);
    if (later.length === 0 || object.locked) return;
    const rest = env.core.booleanPathOp('difference', [object.path, ...later.map((o) => o.path)]);
    if (!rest) remove.push(object.id);
    else if (areaOf(env, object) - env.core.regionArea(env.core.pathRegion(rest)) > AREA_EPSILON_MM2) update.push({ id: object.id, path: rest });
  });
  if (update.length === 0 && remove.length === 0) return NO_CHANGE;
  const gone = new Set(remove);
  return { status: 'ok', edits: { update, remove, select: set.filter((o) => !gone.has(o.id)).map((o) => o.id) } };
}
