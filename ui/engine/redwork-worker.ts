// Entry of a redwork worker, started as a module worker by redwork-client.ts.

import { loadCoreFromModule } from './core';
import type { MessageEndpoint } from './engine-protocol';
import { serveRedworkWorker } from './redwork-jobs';

serveRedworkWorker(self as unknown as MessageEndpoint, loadCoreFromModule);
