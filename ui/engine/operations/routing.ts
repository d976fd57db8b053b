// The skeleton, centre-line, travel-routing and order-search operations of
// core, as the interface calls them.

import type { CoreBridge } from './bridge';

export interface RoutingOperations {}

export function createRoutingOperations(bridge: CoreBridge): RoutingOperations {
  void bridge;
  return {};
}
