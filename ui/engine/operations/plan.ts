// The stitch planner operations of core, as the interface calls them.

import type { CoreBridge } from './bridge';

export interface PlanOperations {}

export function createPlanOperations(bridge: CoreBridge): PlanOperations {
  void bridge;
  return {};
}
