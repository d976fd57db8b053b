// A per-object result of the stitch worker (stitch footprints, stitch
// counts) for a list of objects, remembered per list record and job key, so
// a panel or bar drawn again does not ask once more.
import { useEffect, useState } from 'react';
import { type JobHandle, JobCancelled } from '../engine/job-scheduler';
import type { DesignObject } from '../model/project';

/** The job's key (the results depend on it) and the job itself, answering one result per object. */
export type ObjectJobSource<T> = (objects: readonly DesignObject[]) => { key: string; job: () => JobHandle<T[]> };

/** Which error a job ended with; cancellations never reach it. */
export type ObjectJobFailure = (error: unknown) => void;

const known = new WeakMap<readonly DesignObject[], Map<string, unknown[]>>();

/**
 * The results for `objects` in order, or undefined until they arrive. Nothing
 * is asked while `live` is off; a result of the wrong length is refused.
 */
export function useObjectJob<T>(objects: readonly DesignObject[], live: boolean, source: ObjectJobSource<T>, onFailure?: ObjectJobFailure): T[] | undefined {
  const { key, job } = source(objects);
  const cached = known.get(objects)?.get(key) as T[] | undefined;
  const [, setArrived] = useState(0);
  useEffect(() => {
    if (cached || !live || objects.length === 0) return;
    const handle = job();
    let current = true;
    handle.promise.then(
      (results) => {
        if (results.length !== objects.length) throw new Error(`the job answered ${results.length} results for ${objects.length} objects`);
        const byKey = known.get(objects) ?? new Map<string, unknown[]>();
        byKey.set(key, results);
        known.set(objects, byKey);
        if (current) setArrived((n) => n + 1);
      },
    ).catch((error: unknown) => {
      if (current && !(error instanceof JobCancelled)) onFailure?.(error);
    });
    return () => {
      current = false;
      handle.release();
    };
  }, [objects, key, live, cached]);
  return objects.length === 0 ? [] : cached;
}
