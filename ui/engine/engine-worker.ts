// Entry of an engine worker, started as a module worker by engine-client.ts.

import type { MessageEndpoint } from './engine-protocol';
import { serveEngine } from './engine-service';

serveEngine(self as unknown as MessageEndpoint);
