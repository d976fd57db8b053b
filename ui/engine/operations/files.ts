// The project files, stitch documents, shapes, generators and symmetry operations of core, as the interface calls them.

import type { CoreBridge } from './bridge';

export interface FileOperations {}

export function createFileOperations(bridge: CoreBridge): FileOperations {
  void bridge;
  return {};
}
