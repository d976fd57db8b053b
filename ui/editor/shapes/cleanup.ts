// Smoothing shapes, removing their holes, and splitting compound areas
// into a group of their parts.
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { EditorEnv } from '../store/editor-env';
import { without } from '../edits/edit';
import { NO_CHANGE, type ShapeResult, isSelected, numbered } from './shape-result';

function selectedUnlocked(objects: readonly DesignObject[], ids: readonly string[]): DesignObject[] {
  return objects.filter(isSelected(ids)).filter((o) => !o.locked);
}

export function smoothObjects(env: EditorEnv, objects: readonly DesignObject[], ids: readonly string[]): ShapeResult {
  const update = selectedUnlocked(objects, ids).flatMap((o) => {
    const path = env.core.smoothPath(o.path);
    return path ? [{ id: o.id, path }] : [];
  });
  if (update.length === 0) return NO_CHANGE;
  return { status: 'ok', updated: update.length, edits: { update, select: [...ids] } };
}

export function removeHoles(env: EditorEnv, objects: readonly DesignObject[], ids: readonly string[]): ShapeResult {
  let removed = 0;
  const update = selectedUnlocked(objects, ids).flatMap((o) => {
    const kept = env.core.removeHoles(o.path);
    if (kept.removed === 0 || kept.path.subpaths.length === 0) return [];
    removed += kept.removed;
    return [{ id: o.id, path: kept.path }];
  });
  if (update.length === 0) return NO_CHANGE;
  return { status: 'ok', removed, edits: { update, select: [...ids] } };
}

const SPLIT_MODES_REFUSED = new Set(['ith', 'applique', 'manual']);

function splittable(object: DesignObject): boolean {
  return (
    !object.locked &&
    !object.symmetry &&
    !object.stitchSource &&
    !object.registration &&
    !object.bastingFrame &&
    !SPLIT_MODES_REFUSED.has(object.params.mode) &&
    object.path.subpaths.length >= 2 &&
    object.path.subpaths.every((s) => s.closed)
  );
}

/** The objects whose areas would split, each with its gradient partner. */
export function splitCandidates(env: EditorEnv, objects: readonly DesignObject[], ids: readonly string[]) {
  const chosen = new Set(ids);
  const partnerOf = new Map(objects.filter((o) => o.genId && env.core.isGradientPartner(o)).map((o) => [o.genId!, o]));
  // A selected second part brings in its main object.
  for (const o of objects) if (chosen.has(o.id) && o.genId && env.core.isGradientPartner(o)) chosen.add(o.genId);
  return objects
    .filter((o) => chosen.has(o.id) && !(o.genId && env.core.isGradientPartner(o)))
    .map((object) => ({ object, partner: partnerOf.get(object.id) }))
    .filter(({ object, partner }) => splittable(object) && (!partner || splittable(partner)));
}

export function splitParts(env: EditorEnv, objects: readonly DesignObject[], ids: readonly string[]): ShapeResult {
  const remove: string[] = [];
  const add: DesignObject[] = [];
  const addSlot: Record<string, string> = {};
  for (const { object, partner } of splitCandidates(env, objects, ids)) {
    const islands = env.core.splitIntoIslands(object.path) as Path[];
    if (islands.length < 2) continue;
    const group = env.newId();
    islands.forEach((path, i) => {
      const base = without(object, 'genId', 'patternPose', 'startLocked', 'trimAfter', 'stopAfter');
      const piece: DesignObject = {
        ...base,
        id: env.newId(),
        name: numbered(object, i),
        path,
        groupId: group,
        ...(i === 0 && object.startLocked ? { startLocked: true as const } : {}),
        ...(i === islands.length - 1 && object.trimAfter ? { trimAfter: object.trimAfter } : {}),
        ...(i === islands.length - 1 && object.stopAfter ? { stopAfter: true as const } : {}),
      };
      add.push(piece);
      addSlot[piece.id] = object.id;
      if (partner) {
        const mate: DesignObject = { ...without(partner, 'patternPose'), id: `${piece.id}~verlauf2`, path, genId: piece.id, groupId: group };
        add.push(mate);
        addSlot[mate.id] = object.id;
      }
    });
    remove.push(object.id, ...(partner ? [partner.id] : []));
  }
  if (add.length === 0) return NO_CHANGE;
  const pieces = add.filter((o) => !o.id.endsWith('~verlauf2')).length;
  return { status: 'ok', pieces, edits: { remove, add, addSlot, select: add.map((o) => o.id) } };
}
