// Merging running lines into redwork objects (one per colour) and splitting
// a redwork object back into one running line per subpath.
//
//   const merged = mergeIntoRedwork(objects, selection, { gapMm: 0.5, stitchLenMm: 2.5, name: 'Redwork' });
//   if (merged) commit({ ...project, objects: merged.objects }, merged.selection);

import type { DesignObject } from '../../model/project';
import type { RunningParams } from '../../model/stitch-params';

const MAX_GAP_MM = 1;
const MIN_STITCH_MM = 1;
const MAX_STITCH_MM = 5;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

function runningParams(object: DesignObject): RunningParams | undefined {
  return object.params.mode === 'running' ? object.params : undefined;
}

function mergeable(object: DesignObject): boolean {
  const params = runningParams(object);
  return (
    !!params &&
    object.visible &&
    !object.locked &&
    !object.registration &&
    !object.bastingFrame &&
    !object.symmetry &&
    params.route !== 'centerline' &&
    object.path.subpaths.some((subpath) => subpath.anchors.length >= 2)
  );
}

// In list order, so that groups and places follow the design, not the clicks;
// none when an id names no object.
function selectedObjects(objects: readonly DesignObject[], ids: readonly string[]): DesignObject[] | undefined {
  const wanted = new Set(ids);
  const found = objects.filter((object) => wanted.has(object.id));
  return found.length === wanted.size ? found : undefined;
}

export function canMergeIntoRedwork(objects: readonly DesignObject[], ids: readonly string[]): boolean {
  const selected = selectedObjects(objects, ids);
  if (!selected || selected.length === 0 || !selected.every(mergeable)) return false;
  const seenColours = new Set<string>();
  let gains = false;
  for (const object of selected) {
    const redwork = runningParams(object)!.route === 'redwork';
    if (!redwork || seenColours.has(object.colorId)) gains = true;
    seenColours.add(object.colorId);
  }
  return gains;
}

export interface RedworkMergeOptions {
  readonly gapMm: number;
  readonly stitchLenMm: number;
  readonly name: string;
}

export interface RedworkMerge {
  readonly objects: DesignObject[];
  readonly selection: string[];
  readonly removed: string[];
}

export function mergeIntoRedwork(
  objects: readonly DesignObject[],
  ids: readonly string[],
  { gapMm, stitchLenMm, name }: RedworkMergeOptions,
): RedworkMerge | undefined {
  if (!canMergeIntoRedwork(objects, ids)) return undefined;
  const groups = new Map<string, DesignObject[]>();
  for (const object of selectedObjects(objects, ids)!) {
    const group = groups.get(object.colorId);
    if (group) group.push(object);
    else groups.set(object.colorId, [object]);
  }
  const merged = new Map<string, DesignObject>();
  const removed = new Set<string>();
  for (const [first, ...rest] of groups.values()) {
    const { genId: _gen, patternPose: _pose, ...kept } = first!;
    const { bean: _bean, basting: _basting, ...params } = runningParams(first!)!;
    merged.set(first!.id, {
      ...kept,
      name,
      params: {
        ...params,
        route: 'redwork',
        redworkGapMm: clamp(gapMm, 0, MAX_GAP_MM),
        stitchLenMm: clamp(stitchLenMm, MIN_STITCH_MM, MAX_STITCH_MM),
        style: 'plain',
      },
      path: { subpaths: [first!, ...rest].flatMap((object) => structuredClone(object.path.subpaths)) },
    });
    for (const object of rest) removed.add(object.id);
  }
  return {
    objects: objects.filter((object) => !removed.has(object.id)).map((object) => merged.get(object.id) ?? object),
    selection: [...merged.keys()],
    removed: [...removed],
  };
}

export interface RedworkSplit {
  readonly objects: DesignObject[];
  readonly selection: string[];
}

export function splitRedwork(
  objects: readonly DesignObject[],
  ids: readonly string[],
  baseName: string,
  newId: () => string,
): RedworkSplit | undefined {
  const wanted = new Set(ids);
  if (objects.some((object) => wanted.has(object.id) && object.symmetry)) return undefined;
  const selection: string[] = [];
  const out = objects.flatMap((object) => {
    const params = runningParams(object);
    if (!wanted.has(object.id) || object.locked || params?.route !== 'redwork') return [object];
    const { route: _route, redworkGapMm: _gap, ...plain } = params;
    const parts = object.path.subpaths.map((subpath, k) => ({
      ...object,
      id: k === 0 ? object.id : newId(),
      name: `${baseName} ${k + 1}`,
      path: { subpaths: [structuredClone(subpath)] },
      params: plain,
    }));
    selection.push(...parts.map((part) => part.id));
    return parts;
  });
  return selection.length > 0 ? { objects: out, selection } : undefined;
}
