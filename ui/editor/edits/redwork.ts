// Running lines merged into one redwork object per colour, and a redwork
// object dissolved into one line per subpath.
import type { DesignObject } from '../../model/project';
import type { RunningParams, StitchParams } from '../../model/stitch-params';
import type { EditorChange } from '../store/editor-state';
import { type Edit, commit, without, withObjects } from './edit';
import { afterLineEdit } from './nodes';

export interface RedworkOptions {
  readonly name: string;
  readonly gapMm: number;
  readonly stitchLenMm: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, Number.isFinite(value) ? value : low));
const runningOf = (o: DesignObject) => (o.params.mode === 'running' ? o.params : null);
const isRedwork = (o: DesignObject) => runningOf(o)?.route === 'redwork';

/** Whether dissolving has something to split: an unlocked redwork line among the objects. */
export const canDissolveRedwork = (objects: readonly DesignObject[]) => objects.some((o) => !o.locked && isRedwork(o));

function mergeable(o: DesignObject): boolean {
  const params = runningOf(o);
  return (
    o.visible &&
    !o.locked &&
    !o.registration &&
    !o.bastingFrame &&
    !o.symmetry &&
    !!params &&
    params.route !== 'centerline' &&
    o.path.subpaths.some((s) => s.anchors.length >= 2)
  );
}

function listedOf(objects: readonly DesignObject[], ids: readonly string[]): DesignObject[] | null {
  const chosen = new Set(ids);
  const listed = objects.filter((o) => chosen.has(o.id));
  return listed.length === 0 || listed.length !== chosen.size ? null : listed;
}

// Something to do: a line that is not redwork yet, or a redwork line whose colour came before.
function mergeWorthwhile(listed: readonly DesignObject[]): boolean {
  const seen = new Set<string>();
  return listed.some((o) => {
    const repeat = seen.has(o.colorId);
    seen.add(o.colorId);
    return !isRedwork(o) || repeat;
  });
}

/** Whether the listed objects can be merged into redwork. */
export function canMergeIntoRedwork(objects: readonly DesignObject[], ids: readonly string[]): boolean {
  const listed = listedOf(objects, ids);
  return !!listed && listed.every(mergeable) && mergeWorthwhile(listed);
}

export interface RedworkMerge {
  /** The whole list with each colour's first line turned into its redwork line and the others gone. */
  readonly objects: DesignObject[];
  /** The ids of the redwork lines, in list order. */
  readonly merged: string[];
  readonly removed: ReadonlySet<string>;
}

/** The listed lines merged into one redwork line per colour, each at its colour's first line; null when they cannot be. */
export function mergeIntoRedwork(objects: readonly DesignObject[], ids: readonly string[], options: RedworkOptions): RedworkMerge | null {
  if (!canMergeIntoRedwork(objects, ids)) return null;
  const listed = listedOf(objects, ids)!;
  const firstOf = new Map<string, DesignObject>();
  const merged = new Map<string, DesignObject>();
  for (const object of listed) {
    const first = firstOf.get(object.colorId);
    if (!first) {
      firstOf.set(object.colorId, object);
      merged.set(object.id, object);
      continue;
    }
    const into = merged.get(first.id)!;
    merged.set(first.id, { ...into, path: { subpaths: [...into.path.subpaths, ...object.path.subpaths] } });
  }
  const removed = new Set(listed.filter((o) => !merged.has(o.id)).map((o) => o.id));
  const result = objects.flatMap((o) => {
    if (removed.has(o.id)) return [];
    const into = merged.get(o.id);
    if (!into) return [o];
    const params = without(runningOf(into)!, 'bean', 'basting');
    const redwork: RunningParams = {
      ...params,
      route: 'redwork',
      redworkGapMm: clamp(options.gapMm, 0, 1),
      stitchLenMm: clamp(options.stitchLenMm, 1, 5),
      style: 'plain',
    };
    return [{ ...without(into, 'genId', 'patternPose'), name: options.name, params: redwork }];
  });
  return { objects: result, merged: [...merged.keys()], removed };
}

export function createRedwork(e: Edit, ids: readonly string[], options: RedworkOptions): EditorChange {
  const listed = listedOf(e.state.project.objects, ids);
  if (listed?.some((o) => o.symmetry)) return { symmetryError: 'symmetry.dissolveFirst' };
  const merge = mergeIntoRedwork(e.state.project.objects, ids, options);
  if (!merge) return null;
  const edited = new Set(merge.merged);
  return commit(e, afterLineEdit(e, withObjects(e.state.project, merge.objects), edited, merge.removed), merge.merged);
}

export interface RedworkSplit {
  /** The whole list with each dissolved redwork line replaced, in place, by its lines. */
  readonly objects: DesignObject[];
  /** The lines each dissolved object became, by its id. */
  readonly pieces: ReadonlyMap<string, DesignObject[]>;
}

/**
 * Every listed, unlocked redwork line split into one running line per
 * subpath, the first keeping the id; null when a listed object has symmetry
 * or nothing was dissolved.
 */
export function splitRedwork(objects: readonly DesignObject[], ids: readonly string[], baseName: string, newId: () => string): RedworkSplit | null {
  const chosen = new Set(ids);
  const listed = objects.filter((o) => chosen.has(o.id));
  if (listed.some((o) => o.symmetry)) return null;
  const pieces = new Map<string, DesignObject[]>();
  const result = objects.flatMap((o) => {
    if (!chosen.has(o.id) || o.locked || !isRedwork(o)) return [o];
    const params = without(runningOf(o)!, 'route', 'redworkGapMm') as StitchParams;
    const lines = o.path.subpaths.map((subpath, i): DesignObject => ({
      ...o,
      id: i === 0 ? o.id : newId(),
      name: `${baseName} ${i + 1}`,
      path: { subpaths: [subpath] },
      params,
    }));
    pieces.set(o.id, lines);
    return lines;
  });
  return pieces.size === 0 ? null : { objects: result, pieces };
}

export function dissolveRedwork(e: Edit, ids: readonly string[], baseName: string): EditorChange {
  const chosen = new Set(ids);
  if (e.state.project.objects.some((o) => chosen.has(o.id) && o.symmetry)) return { symmetryError: 'symmetry.dissolveFirst' };
  const split = splitRedwork(e.state.project.objects, ids, baseName, e.env.newId);
  if (!split) return null;
  const made = [...split.pieces.values()].flat().map((o) => o.id);
  return commit(e, withObjects(e.state.project, split.objects), made);
}
