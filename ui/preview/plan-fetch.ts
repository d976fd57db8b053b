// Plans wanted outside the preview driver: the design checks, the density
// heat and the canvas's compensated stitches fetch the plan of a design
// through `planForDesign`, which shares the driver's cache and its worker
// job; `switchNeedsWait` tells the tab bar that showing a design will take
// a moment.
//
//   const job = planForDesign(fetch, project, tabId);
//   const plan = await job.promise;   // job.release() when no longer wanted
import { useEffect, useState } from 'react';
import type { SettingsSnapshot, StitchPlan } from '../model/plan';
import type { Project } from '../model/project';
import type { CalcFailureStore } from './calc-failures';
import type { CompileJob, CompileRoad } from './compile-driver';
import { JobCancelled } from '../engine/job-scheduler';
import { isComplexDesign, isHeavyDesign } from './workload';

/** What the fetch needs of the page's plan-cache slots. */
export interface PlanCacheSlots {
  cachedPlan(tab: string | undefined, project: Project): StitchPlan | undefined;
  storePlan(tab: string | undefined, project: Project, plan: StitchPlan): StitchPlan;
  readSlot(slot: 'gl-inst', tab: string | undefined, a: unknown, b: unknown, key: string): unknown;
}

export interface PlanFetch {
  readonly slots: PlanCacheSlots;
  readonly road: CompileRoad;
  readonly snapshot: () => SettingsSnapshot;
}

const done = (plan: StitchPlan): CompileJob => ({ promise: Promise.resolve(plan), release: () => {} });

export enum PageCompileFailure {
  /** The job's promise rejects, as every other failure does. */
  Reject,
  /** Thrown at once, before any job exists: the caller tells it from a failure that came later. */
  Throw,
}

/**
 * The design's plan with tie stitches: the cached one, else compiled on the
 * page for a light design without position compensation, else the
 * "canonical-plan" job the preview driver submits for the same tab (same
 * key: no frame, no stop), so the two share one compile.
 */
export function planForDesign(
  fetch: PlanFetch,
  project: Project,
  tab: string,
  snapshot = fetch.snapshot(),
  pageFailure = PageCompileFailure.Reject,
): CompileJob {
  const cached = fetch.slots.cachedPlan(tab, project);
  if (cached) return done(cached);
  const options = { tieStitches: true };
  if (!project.positionCompensation?.enabled && !isHeavyDesign(fetch.road, project.objects)) {
    try {
      return done(fetch.slots.storePlan(tab, project, fetch.road.compileOnPage(project, options, snapshot)));
    } catch (error) {
      if (pageFailure === PageCompileFailure.Throw) throw error;
      return { promise: Promise.reject(error), release: () => {} };
    }
  }
  const job = fetch.road.submit('canonical-plan', `${tab}||0`, project, { tieStitches: true, stopAfterRegistration: undefined }, snapshot);
  return { promise: job.promise.then((plan) => fetch.slots.storePlan(tab, project, plan)), release: job.release };
}

/** The render instances of a design are cached per objects, palette and these two settings. */
export function glInstanceKey(snapshot: Pick<SettingsSnapshot, 'maxSatinStitchMm' | 'runningDynamicStrength'>): string {
  return `${snapshot.maxSatinStitchMm}|${snapshot.runningDynamicStrength}`;
}

/**
 * Whether switching to this design tab takes a moment: a complex design
 * does unless, with the stitch view live, its render instances are cached.
 */
export function switchNeedsWait(fetch: PlanFetch, tab: string, project: Project, stitchViewLive: boolean): boolean {
  if (!isComplexDesign(fetch.road, project.objects)) return false;
  if (!stitchViewLive) return true;
  return fetch.slots.readSlot('gl-inst', tab, project.objects, project.palette, glInstanceKey(fetch.snapshot())) === undefined;
}

export interface CorrectedPlanInputs {
  readonly fetch: PlanFetch;
  readonly failures: CalcFailureStore;
  readonly tab: string;
  readonly project: Project;
  readonly liveCalc: boolean;
}

/**
 * The plan the canvas draws while position compensation is on and live
 * calculation runs (or `force`): cached, else fetched and cached; failures
 * go to the tab's "canvas" area. Null otherwise, and while it is coming.
 */
export function useCorrectedPlan({ fetch, failures, tab, project, liveCalc }: CorrectedPlanInputs, force = false): StitchPlan | null {
  const wanted = !!tab && !!project.positionCompensation?.enabled && (liveCalc || force);
  const cached = wanted ? fetch.slots.cachedPlan(tab, project) ?? null : null;
  const [fetched, setFetched] = useState<{ project: Project; plan: StitchPlan } | null>(null);
  useEffect(() => {
    if (!wanted || cached) return;
    let live = true;
    const job = planForDesign(fetch, project, tab);
    job.promise.then(
      (plan) => {
        if (!live) return;
        failures.getState().reportCalcFailure('canvas', tab, false);
        setFetched({ project, plan });
      },
      (error: unknown) => {
        if (live && !(error instanceof JobCancelled)) failures.getState().reportCalcFailure('canvas', tab, true, error);
      },
    );
    return () => {
      live = false;
      job.release();
    };
  }, [cached, failures, fetch, project, tab, wanted]);
  if (!wanted) return null;
  return cached ?? (fetched?.project === project ? fetched.plan : null);
}
