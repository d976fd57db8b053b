// Stitch counts for the list's rows. Counts are cached per object key (path,
// parameters, pose, colour and settings) for the whole page; the objects
// whose key is not cached are counted by one "counts" job of the stitch
// worker two frames after the change, so a burst of edits asks once. A newer
// change releases the pending job. With position compensation on, the
// counts come from the compensated plan instead, which moves stitches.
import type { CalcFailureStore } from '../../preview/calc-failures';
import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { useStore } from 'zustand';
import { StitchCountRegistry, stitchCountKey } from '../../engine/cache/stitch-counts';
import { JobCancelled, type JobHandle } from '../../engine/job-scheduler';
import { currentSnapshot, requestCounts } from '../../engine/stitch-job-requests';
import { settingsKeyOf } from '../../engine/stitch-jobs';
import type { DesignObject } from '../../model/project';
import type { OwnerRange, StitchPlan } from '../../model/plan';
import { ownerRanges } from '../../engine/operations/plan';
import type { PlanStore } from '../../preview/plan-store';
import { useSettings } from '../../model/settings/settings-store';
import type { ViewStore } from '../../editor/view-store';

const registry = new StitchCountRegistry();

/** A row's count: a number, "counting", "failed", or "none" when nothing is counted for it. */
export type RowCount = number | 'counting' | 'failed' | 'none';
export type CountOf = (object: DesignObject) => RowCount;

export function useStitchCounts(
  view: ViewStore,
  failures: CalcFailureStore,
  tabs: readonly string[],
  tabId: string,
  objects: readonly DesignObject[],
  counting: boolean,
): CountOf {
  const liveCalc = useStore(view, (s) => s.liveCalc);
  const settingsKey = useSettings((s) =>
    settingsKeyOf({
      maxSatinStitchMm: s.maxSatinStitchMm,
      runningDynamicStrength: s.runningDynamicStrength,
      trimThresholdMm: s.trimThresholdMm,
      tieStitchMm: s.tieStitchMm,
      machineSpeedSpm: s.machineSpeedSpm,
    }),
  );
  useSyncExternalStore(
    (listener) => registry.subscribeStitchCounts(listener),
    () => registry.stitchCountVersion(),
  );
  const [failed, setFailed] = useState(false);
  const active = counting && liveCalc;

  // Counts of closed tabs are dropped with them.
  useEffect(() => registry.pruneStitchCounts(tabs), [tabs]);

  useEffect(() => {
    setFailed(false);
    if (!active) return;
    const snap = currentSnapshot();
    const keys = objects.map((o) => stitchCountKey(o, snap));
    registry.useStitchCountKeys(tabId, keys);
    const missing = objects.filter((_, i) => registry.stitchCount(keys[i]!) === undefined);
    if (missing.length === 0) return;
    const missingKeys = missing.map((o) => stitchCountKey(o, snap));
    let handle: JobHandle<number[]> | null = null;
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => {
        handle = requestCounts(missing, tabId, snap);
        handle.promise.then(
          (counts) => {
            registry.setStitchCounts(tabId, missingKeys, counts);
            failures.getState().reportCalcFailure('counts', tabId, false);
          },
          (error: unknown) => {
            if (error instanceof JobCancelled) return;
            setFailed(true);
            failures.getState().reportCalcFailure('counts', tabId, true, error);
          },
        );
      });
    });
    return () => {
      cancelAnimationFrame(frame);
      handle?.release();
    };
  }, [active, failures, objects, tabId, settingsKey]);

  return (object) => {
    const count = registry.stitchCount(stitchCountKey(object, currentSnapshot()));
    if (count !== undefined) return count;
    if (!active) return 'none';
    return failed ? 'failed' : 'counting';
  };
}

/** Needle penetrations per object in a plan, read from its owner ranges (end exclusive). */
export function plannedStitchCounts(plan: StitchPlan, ranges: readonly OwnerRange[]): ReadonlyMap<string, number> {
  const counts = new Map<string, number>();
  const stitches = plan.stitches;
  for (const range of ranges) {
    let n = 0;
    for (let i = Math.max(0, range.start); i < Math.min(stitches.length, range.end); i += 1) if (stitches[i]!.cmd === 'stitch') n += 1;
    counts.set(range.objectId, (counts.get(range.objectId) ?? 0) + n);
  }
  return counts;
}

/** While compensation moves stitches, the counts are the compensated plan's, once it is there. */
export function usePlannedCounts(plans: PlanStore, tabId: string, on: boolean): CountOf | null {
  const plan = useStore(plans, (s) => (on && s.planTabId === tabId ? s.plan : null));
  const counts = useMemo(() => (plan ? plannedStitchCounts(plan, ownerRanges(plan)) : null), [plan]);
  if (!on) return null;
  return (object) => (counts ? (counts.get(object.id) ?? 'none') : 'counting');
}
