// The stitch footprints of the visible objects, from the stitch worker's
// "footprints" job, remembered per object list and settings key so that a
// panel shown again does not ask once more.
import { useEffect, useState } from 'react';
import type { Bounds } from '../../editor/edits/edit';
import type { JobHandle } from '../../engine/job-scheduler';
import type { DesignObject } from '../../model/project';

export type FootprintSource = (objects: readonly DesignObject[]) => { key: string; job: () => JobHandle<(Bounds | null)[]> };

const known = new WeakMap<readonly DesignObject[], Map<string, (Bounds | null)[]>>();

/** The footprints of `objects` in order, or undefined until they are known (never while `live` is off). */
export function useFootprints(objects: readonly DesignObject[], live: boolean, source: FootprintSource): (Bounds | null)[] | undefined {
  const { key, job } = source(objects);
  const cached = known.get(objects)?.get(key);
  const [, setArrived] = useState(0);
  useEffect(() => {
    if (cached || !live || objects.length === 0) return;
    const handle = job();
    let current = true;
    handle.promise.then(
      (boxes) => {
        if (boxes.length !== objects.length) return; // a result for another list
        const byKey = known.get(objects) ?? new Map<string, (Bounds | null)[]>();
        byKey.set(key, boxes);
        known.set(objects, byKey);
        if (current) setArrived((n) => n + 1);
      },
      () => {}, // cancelled or failed: the size stays unknown
    );
    return () => {
      current = false;
      handle.release();
    };
  }, [objects, key, live, cached]);
  return objects.length === 0 ? [] : cached;
}
