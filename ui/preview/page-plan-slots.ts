// The window's plan-cache slots and the plan fetch the canvas uses with
// them: one set per page, accounted in the page's memory budget, so a plan
// or picture made for a tab is there again after a tab switch.
//
//   const fetch = pagePlanFetch(core);
//   const plan = useCorrectedPlan({ fetch, failures, tab, project, liveCalc });
import { PlanSlots } from '../engine/cache/plan-slots';
import { pageMemoryBudget } from '../engine/cache/memory-budget';
import { currentSnapshot } from '../engine/stitch-job-requests';
import { settingsKeyOf } from '../engine/stitch-jobs';
import type { PlanCache, PlanCompiler } from './compile-driver';
import type { PlanFetch } from './plan-fetch';
import { workerCompileRoad } from './worker-roads';
import type { WorkloadCore } from './workload';

let slots: PlanSlots | undefined;
/** The fetch with the slots themselves, which the canvas also keeps its pictures in. */
export type PagePlanFetch = PlanFetch & { readonly slots: PlanSlots };

const fetches = new WeakMap<object, PagePlanFetch>();

export function pagePlanSlots(core: PlanCompiler): PlanSlots {
  slots ??= new PlanSlots({
    budget: pageMemoryBudget(),
    settingsKey: () => settingsKeyOf(currentSnapshot()),
    // The page holds no in-the-hoop refusal check yet: a refused kind fails
    // its compile, so no failed plan is ever stored to be held back.
    ithBlocked: () => false,
    compile: (project, options) => core.compileProjectPlan(project, options, currentSnapshot()),
  });
  return slots;
}

export function pagePlanFetch(core: PlanCompiler & WorkloadCore): PagePlanFetch {
  let fetch = fetches.get(core);
  if (!fetch) {
    fetch = { slots: pagePlanSlots(core), road: workerCompileRoad(core), snapshot: currentSnapshot };
    fetches.set(core, fetch);
  }
  return fetch;
}

/**
 * The slots as the preview driver's plan cache, so that the plan the preview
 * shows is the one an export or a design check of the same tab finds. A plan
 * made under other settings than the current ones is neither found nor kept.
 */
export function slotsPlanCache(slots: PlanSlots, settingsKey = () => settingsKeyOf(currentSnapshot())): Pick<PlanCache, 'get' | 'set'> {
  const frame = (frameKey: string) => (frameKey === '' ? undefined : frameKey);
  return {
    get: (tab, project, key, frameKey) => (key === settingsKey() ? slots.cachedPlan(tab, project, frame(frameKey)) : undefined),
    set: (tab, project, key, frameKey, plan) => {
      if (key === settingsKey()) slots.storePlan(tab, project, plan, frame(frameKey));
    },
  };
}
