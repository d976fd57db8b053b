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

/**
 * A file of the page build the test host embeds: dist/ (dist-test/ with the
 * suffix "-test"), or a checked build's own folders named by TSR_UI_OUT.
 */
export const pageBuildFile = (file: string, suffix = ''): URL =>
  new URL(`../${process.env.TSR_UI_OUT ?? 'dist'}${suffix}/${file}`, import.meta.url);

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

const FOLDERS = {
  XDG_CONFIG_HOME: 'config',
  XDG_STATE_HOME: 'state',
  XDG_DATA_HOME: 'data',
  XDG_RUNTIME_DIR: 'runtime',
  XDG_DOCUMENTS_DIR: 'Documents',
};

/**
 * Folders of a host's own: its configuration (with the document key ring),
 * state, data, runtime and Documents folders, so that no test host reads or
 * writes the user's.
 */
export function privateHome(prefix: string): { home: string; env: NodeJS.ProcessEnv } {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const env = homeEnv(home);
  for (const variable of Object.keys(FOLDERS)) fs.mkdirSync(env[variable]!, { mode: 0o700 });
  return { home, env };
}

export interface StartedHost extends Endpoint {
  readonly home: string;
  readonly child: ChildProcess;
  /** Ends the host and removes its folders, unless they are to serve the next one. */
  stop(folders?: 'remove' | 'keep'): void;
}

export interface HostOptions {
  cwd?: string;
  prefix?: string;
  /** The folders of an earlier host, as after a restart of the program. */
  home?: string;
  env?: NodeJS.ProcessEnv;
  /** The most bytes the host may write into any one file (`ulimit -f`), set by prlimit. */
  fileSizeLimit?: number;
}

/** The environment of a host in the folders under `home`. */
function homeEnv(home: string): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = { ...process.env };
  for (const [variable, dir] of Object.entries(FOLDERS)) env[variable] = path.join(home, dir);
  return env;
}

/** Starts a test host with launch arguments in folders of its own; `stop` ends it and removes them. */
export async function startHost(args: readonly string[], options: HostOptions = {}): Promise<StartedHost> {
  const { home, env } = options.home ? { home: options.home, env: homeEnv(options.home) } : privateHome(options.prefix ?? 'tsr-host-e2e-');
  const [program, programArgs]: [string, string[]] =
    options.fileSizeLimit === undefined
      ? [hostBinary, [...args]]
      : ['prlimit', [`--fsize=${options.fileSizeLimit}`, hostBinary, ...args]];
  const child = spawn(program, programArgs, { cwd: options.cwd, env: { ...env, ...options.env }, stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise<string>((resolve, reject) => {
    createInterface({ input: child.stdout! }).once('line', resolve);
    child.once('exit', (code) => reject(new Error(`test host ended early with code ${code}`)));
  });
  const endpoint = JSON.parse(line) as Endpoint;
  return {
    ...endpoint,
    home,
    child,
    stop(folders = 'remove') {
      child.kill('SIGTERM');
      if (folders === 'remove') fs.rmSync(home, { recursive: true, force: true });
    },
  };
}
