// The machine-file writers and readers operations of core, as the interface calls them.

import type { CoreBridge } from './bridge';

export interface MachineOperations {}

export function createMachineOperations(bridge: CoreBridge): MachineOperations {
  void bridge;
  return {};
}
