// Starts the test host (the program's page and dispatcher behind the
// loopback transport) once for the end-to-end suite.
import { spawn, type ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import type { TestProject } from 'vitest/node';

const hostBinary = process.env.TESSARYN_TEST_HOST ?? fileURLToPath(new URL('../../build/native/host/tessaryn-test-host', import.meta.url));

let host: ChildProcess | undefined;

export async function setup(project: TestProject): Promise<void> {
  host = spawn(hostBinary, [], { stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise<string>((resolve, reject) => {
    const lines = createInterface({ input: host!.stdout! });
    lines.once('line', resolve);
    host!.once('exit', (code) => reject(new Error(`test host ended early with code ${code}`)));
  });
  const endpoint = JSON.parse(line) as { url: string; token: string };
  project.provide('hostUrl', endpoint.url);
  project.provide('hostToken', endpoint.token);
}

export async function teardown(): Promise<void> {
  host?.kill('SIGTERM');
}

declare module 'vitest' {
  export interface ProvidedContext {
    hostUrl: string;
    hostToken: string;
  }
}
