// The fills operations of core, as the interface calls them.

import type { CoreBridge } from './bridge';

export interface FillOperations {}

export function createFillOperations(bridge: CoreBridge): FillOperations {
  void bridge;
  return {};
}
