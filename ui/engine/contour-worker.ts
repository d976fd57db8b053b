// Entry of a contour preview worker, started as a module worker by contour-client.ts.

import { loadCoreFromModule } from './core';
import { serveContourWorker } from './contour-jobs';
import type { MessageEndpoint } from './engine-protocol';

serveContourWorker(self as unknown as MessageEndpoint, loadCoreFromModule);
