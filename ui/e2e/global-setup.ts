// Starts the test host (the program's page and dispatcher behind the
// loopback transport) once for the end-to-end suite.
import type { TestProject } from 'vitest/node';
import { startHost, type StartedHost } from './host-calls';

let host: StartedHost | undefined;

// In folders of its own: the suite never reads or writes the user's
// configuration, data or Documents folder.
export async function setup(project: TestProject): Promise<void> {
  host = await startHost([], { prefix: 'tsr-suite-host-' });
  project.provide('hostUrl', host.url);
  project.provide('hostToken', host.token);
}

export async function teardown(): Promise<void> {
  host?.stop();
}

declare module 'vitest' {
  export interface ProvidedContext {
    hostUrl: string;
    hostToken: string;
  }
}
