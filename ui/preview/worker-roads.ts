// The preview's compile road and heat source over the stitch worker's
// scheduler: a heavy design compiles as a "canonical-plan" (or frame
// "compile") job and a large plan's heat as a "plan-heat" job, so the page
// stays free while they run. A released job never starts, one still queued
// behind a newer job of its kind answers JobCancelled, which the driver and
// the preview ignore.
//
//   const road = workerCompileRoad(core);
//   startCompileDriver({ editor, view, plans, road, snapshot: currentSnapshot });
//   new StitchPreview(canvas, { heat: workerHeatSource(core) });
import type { Core } from '../engine/core';
import { packStitchPlan } from '../engine/operations/plan';
import { currentSnapshot, requestPlan, requestPlanHeat } from '../engine/stitch-job-requests';
import { runStitchJobInline } from '../engine/stitch-jobs';
import type { SettingsSnapshot } from '../model/plan';
import type { CompileRoad, PlanCompiler } from './compile-driver';
import type { WorkloadCore } from './workload';
import type { HeatCells, HeatSource } from './heat';

export function workerCompileRoad(core: PlanCompiler & WorkloadCore): CompileRoad {
  return {
    designLoad: (objects, includeHidden) => core.designLoad(objects, includeHidden),
    compileOnPage: (project, options, snapshot) => core.compileProjectPlan(project, options, snapshot),
    // The project is the job's identity: the same record under the same tag
    // and settings shares one job.
    submit: (kind, key, project, options, snapshot) => requestPlan(project, options, project, key, kind, { snap: snapshot }),
  };
}

/** Small plans' heat runs the same "plan-heat" job on the page, large ones in the worker. */
export function workerHeatSource(core: Pick<Core, 'runStitchJob'>, snapshot: () => SettingsSnapshot = currentSnapshot): HeatSource {
  return {
    onPage: (plan) => {
      const payload = { kind: 'plan-heat' as const, snap: snapshot(), plan: packStitchPlan(plan) };
      return (runStitchJobInline(core as Core, payload) as { cells: HeatCells }).cells;
    },
    inWorker: (plan) => {
      const job = requestPlanHeat(plan, snapshot());
      return { promise: job.promise, cancel: job.release };
    },
  };
}
