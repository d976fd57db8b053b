// The design checks' road in a window: a light design is checked by the
// page's core over the tab's cached plan; a heavy one takes the plan the
// preview shares (`planForDesign`) and sends it with an "analyze" job to the
// stitch worker, so the page stays free while the checks run.
//
//   startDesignChecks({ ..., road: pageCheckRoad(core) });
import type { Core } from '../engine/core';
import { requestChecks } from '../engine/stitch-job-requests';
import type { CheckMessage } from '../model/plan';
import type { CheckRoad } from './design-checks';
import { pagePlanFetch } from './page-plan-slots';
import { planForDesign } from './plan-fetch';

export function pageCheckRoad(core: Pick<Core, 'designLoad' | 'compileProjectPlan' | 'analyzeDesign'>): CheckRoad {
  const fetch = pagePlanFetch(core);
  return {
    designLoad: (objects, includeHidden) => core.designLoad(objects, includeHidden),
    onPage(project, badAngle, tab, snapshot) {
      const options = { tieStitches: true };
      const plan = fetch.slots.cachedPlan(tab, project) ?? fetch.slots.storePlan(tab, project, core.compileProjectPlan(project, options, snapshot));
      return core.analyzeDesign(project, badAngle, plan, snapshot);
    },
    plan: (project, tab, snapshot) => planForDesign(fetch, project, tab, snapshot),
    inWorker(project, badAngle, tab, plan, snapshot) {
      const job = requestChecks(project, badAngle, tab, plan, snapshot);
      return { promise: job.promise.then((answer) => answer.value as CheckMessage[]), release: job.release };
    },
  };
}
