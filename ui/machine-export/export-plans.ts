// How an export of a design obtains its stitch plans without holding up the
// page: the tab's cached plan when it still matches, else a compile on the
// page for a light design and a stitch-worker job for a heavy one; a frame of
// the re-hooping sequence goes to the worker when it is heavy or holds
// redwork; the in-the-hoop package is always planned in the worker. Failures
// of these calculations are marked on the tab under "export" so that the
// calculation-failure panel names the object.
//
//   const plans = exportPlans(pagePlanFetch(core), failures);
//   const job = plans.planFor(project, tabId);   // job.release() in every case
import type { CalculationError } from '../engine/core';
import type { CompileOptions, SettingsSnapshot, StitchPlan } from '../model/plan';
import type { Project } from '../model/project';
import type { CalcFailureStore } from '../preview/calc-failures';
import type { CompileJob } from '../preview/compile-driver';
import { type PlanFetch, PageCompileFailure, planForDesign } from '../preview/plan-fetch';
import { isHeavyDesign } from '../preview/workload';
import type { IthPackage } from './ith-export';

export interface ExportPlans {
  /**
   * The design's plan with tie stitches. A compile on the page that fails is
   * thrown at once; a later failure rejects the job's promise.
   */
  planFor(project: Project, tabId: string, snapshot?: SettingsSnapshot): CompileJob;
  /** One re-hooping frame, shared under the tab and the frame's place in the split (from 0). */
  framePlan(project: Project, options: CompileOptions, tabId: string, index: number, snapshot?: SettingsSnapshot): CompileJob;
  /** The in-the-hoop package of the design. */
  ithPackage(project: Project, snapshot?: SettingsSnapshot): { promise: Promise<IthPackage>; release(): void };
  /** Sets (with the failure) or clears the tab's export failure mark. */
  markPlanFailure(tabId: string, failed: boolean, failure?: unknown): void;
}

export interface IthPackageJob {
  readonly promise: Promise<unknown>;
  release(): void;
}

export interface ExportPlanDeps {
  readonly fetch: PlanFetch;
  readonly failures?: CalcFailureStore;
  /** Starts the stitch worker's "ith-package" job; its frames carry unpacked plans. */
  readonly requestIthPackage: (project: Project, snapshot: SettingsSnapshot) => IthPackageJob;
}

const redworkRoute = (project: Project) =>
  project.objects.some((object) => object.params.mode === 'running' && (object.params as { route?: unknown }).route === 'redwork');

/** The package as the export reads it: each frame's index, root, project, plan and contributing objects. */
export function ithPackageOf(result: unknown): IthPackage {
  const frames = ((result as { frames?: unknown[] } | null)?.frames ?? []) as IthPackage['frames'][number][];
  return {
    frames: frames.map((frame) => ({
      index: frame.index,
      ...(frame.rootId === undefined || frame.rootId === null ? {} : { rootId: frame.rootId }),
      project: frame.project,
      plan: frame.plan,
      objectIds: frame.objectIds,
    })),
  };
}

export function exportPlans(deps: ExportPlanDeps): ExportPlans {
  const { fetch } = deps;
  return {
    planFor: (project, tabId, snapshot = fetch.snapshot()) => planForDesign(fetch, project, tabId, snapshot, PageCompileFailure.Throw),
    framePlan(project, options, tabId, index, snapshot = fetch.snapshot()) {
      if (!redworkRoute(project) && !isHeavyDesign(fetch.road, project.objects)) {
        try {
          const plan: StitchPlan = fetch.road.compileOnPage(project, options, snapshot);
          return { promise: Promise.resolve(plan), release: () => {} };
        } catch (error) {
          return { promise: Promise.reject(error), release: () => {} };
        }
      }
      return fetch.road.submit('compile', `${tabId}:export-frame:${index}`, project, options, snapshot);
    },
    ithPackage(project, snapshot = fetch.snapshot()) {
      const job = deps.requestIthPackage(project, snapshot);
      return { promise: job.promise.then(ithPackageOf), release: job.release };
    },
    markPlanFailure(tabId, failed, failure) {
      deps.failures?.getState().reportCalcFailure('export', tabId, failed, failure as CalculationError | undefined);
    },
  };
}
