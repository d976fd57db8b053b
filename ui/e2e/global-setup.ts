// Starts the test host (the program's page and dispatcher behind the
// loopback transport) once for the end-to-end suite.
import fs from 'node:fs';
import type { TestProject } from 'vitest/node';
import { hostBinary, pageBuildFile, startHost, type StartedHost } from './host-calls';

let host: StartedHost | undefined;

// In folders of its own: the suite never reads or writes the user's
// configuration, data or Documents folder.
export async function setup(project: TestProject): Promise<void> {
  host = await startHost([], { prefix: 'tsr-suite-host-' });
  try {
    await refuseAnOlderPage(host);
  } catch (error) {
    host.stop();
    throw error;
  }
  project.provide('hostUrl', host.url);
  project.provide('hostToken', host.token);
}

export async function teardown(): Promise<void> {
  host?.stop();
}

const pageScripts = (html: string): string => [...html.matchAll(/<script[^>]*\ssrc="(\/assets\/[^"]+\.js)"/g)].map((m) => m[1]).join(' ');

// The test host carries the page it was linked with: the window's page of
// dist/ with the page-test hook of the test bundle, dist-test/index.html.
// Built before the interface last was (the page and WebAssembly module
// rebuilt alone), it serves an older page and an older dispatcher, and the
// suite would fail on commands and hooks that page never had, most of them
// only when a wait runs out. The scripts' names hold hashes of their code.
async function refuseAnOlderPage(started: StartedHost): Promise<void> {
  const built = pageBuildFile('index.html', '-test');
  if (!fs.existsSync(built)) return;
  const expected = pageScripts(fs.readFileSync(built, 'utf8'));
  const response = await fetch(started.url, { headers: { Cookie: `tsr-token=${started.token}` } });
  const served = pageScripts(await response.text());
  if (expected === served) return;
  throw new Error(
    `the test host ${hostBinary} serves the page scripts ${served || '(none)'}, the interface build has ${expected}: ` +
      'build the host again (cmake --build build/native --target tessaryn-test-host, or make build)',
  );
}

declare module 'vitest' {
  export interface ProvidedContext {
    hostUrl: string;
    hostToken: string;
  }
}
