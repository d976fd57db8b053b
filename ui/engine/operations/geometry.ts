// The geometry kit operations of core, as the interface calls them.

import type { CoreBridge } from './bridge';

export interface GeometryOperations {}

export function createGeometryOperations(bridge: CoreBridge): GeometryOperations {
  void bridge;
  return {};
}
