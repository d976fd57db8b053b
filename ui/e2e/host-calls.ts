// Test hosts of a test file's own, and commands sent to a host as the
// page's framework script sends them: a JSON or raw body, the reply kind in
// X-Tsr-Reply.
import { spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

export interface Endpoint {
  url: string;
  token: string;
}

export interface Reply {
  kind: string | undefined;
  body: Buffer;
}

export const hostBinary =
  process.env.TESSARYN_TEST_HOST ??
  fileURLToPath(new URL('../../build/native/host/tessaryn-test-host', import.meta.url));

export function call(
  endpoint: Endpoint,
  command: string,
  body: string | Buffer,
  headers: Record<string, string> = {},
): Promise<Reply> {
  const url = new URL(endpoint.url);
  const contentType = typeof body === 'string' ? 'application/json' : 'application/octet-stream';
  return new Promise((resolve, reject) => {
    const req = http.request(
      {
        host: url.hostname,
        port: url.port,
        path: '/__tsr/ipc/' + encodeURIComponent(command),
        method: 'POST',
        agent: false,
        headers: { Host: url.host, Cookie: `tsr-token=${endpoint.token}`, 'Content-Type': contentType, ...headers },
      },
      (res) => {
        const chunks: Buffer[] = [];
        res.on('data', (c: Buffer) => chunks.push(c));
        res.on('end', () =>
          resolve({ kind: res.headers['x-tsr-reply'] as string | undefined, body: Buffer.concat(chunks) }),
        );
      },
    );
    req.on('error', reject);
    req.end(body);
  });
}

/**
 * Folders of a host's own: its configuration (with the document key ring),
 * state, data, runtime and Documents folders, so that no test host reads or
 * writes the user's.
 */
export function privateHome(prefix: string): { home: string; env: NodeJS.ProcessEnv } {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const env: NodeJS.ProcessEnv = { ...process.env };
  const folders = {
    XDG_CONFIG_HOME: 'config',
    XDG_STATE_HOME: 'state',
    XDG_DATA_HOME: 'data',
    XDG_RUNTIME_DIR: 'runtime',
    XDG_DOCUMENTS_DIR: 'Documents',
  };
  for (const [variable, dir] of Object.entries(folders)) {
    env[variable] = path.join(home, dir);
    fs.mkdirSync(env[variable]!, { mode: 0o700 });
  }
  return { home, env };
}

export interface StartedHost extends Endpoint {
  readonly home: string;
  readonly child: ChildProcess;
  stop(): void;
}

/** Starts a test host with launch arguments in folders of its own; `stop` ends it and removes them. */
export async function startHost(args: readonly string[], options: { cwd?: string; prefix?: string } = {}): Promise<StartedHost> {
  const { home, env } = privateHome(options.prefix ?? 'tsr-host-e2e-');
  const child = spawn(hostBinary, [...args], { cwd: options.cwd, env, stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise<string>((resolve, reject) => {
    createInterface({ input: child.stdout! }).once('line', resolve);
    child.once('exit', (code) => reject(new Error(`test host ended early with code ${code}`)));
  });
  const endpoint = JSON.parse(line) as Endpoint;
  return {
    ...endpoint,
    home,
    child,
    stop() {
      child.kill('SIGTERM');
      fs.rmSync(home, { recursive: true, force: true });
    },
  };
}
