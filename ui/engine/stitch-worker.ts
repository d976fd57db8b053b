// Entry of the stitch worker, started as a module worker by stitch-worker-client.ts.

import type { MessageEndpoint } from './engine-protocol';
import { serveStitchWorker } from './stitch-worker-service';

serveStitchWorker(self as unknown as MessageEndpoint);
