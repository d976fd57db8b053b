// The program's own folders are the user's alone: after a start, a save and
// an autosave through a test host in fresh folders, every folder the program
// keeps under the configuration, state and data folders is 0700 and every
// file in them 0600 (the key ring, the log, the prepared documents, the save
// destinations, the recovery slots). The user's Documents folder is not the
// program's and is not looked at.
import fs from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { call, privateHome, startHost, type StartedHost } from './host-calls';

const APP = 'com.fernwaldstudio.tessaryn';
const project = JSON.stringify({ kind: 'tessaryn-project', version: 16, project: { designName: 'Rose', objects: [] } });

let host: StartedHost | undefined;
afterEach(() => {
  host?.stop();
  host = undefined;
});

async function json(command: string, args: object): Promise<unknown> {
  const reply = await call(host!, command, JSON.stringify(args));
  const text = reply.body.toString('utf8');
  if (reply.kind !== 'json') throw new Error(`${command}: ${text}`);
  return JSON.parse(text);
}

/** Every entry below `root`, with its kind and permission bits, as "kind mode path". */
function modes(root: string): string[] {
  const found: string[] = [];
  const walk = (dir: string) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      const mode = (fs.lstatSync(full).mode & 0o777).toString(8);
      const kind = entry.isDirectory() ? 'folder' : entry.isFile() ? 'file' : 'other';
      found.push(`${kind} ${mode} ${path.relative(root, full)}`);
      if (entry.isDirectory()) walk(full);
    }
  };
  found.push(`folder ${(fs.statSync(root).mode & 0o777).toString(8)} .`);
  walk(root);
  return found;
}

describe("the program's private folders", () => {
  it('are 0700 and their files 0600 after a save and an autosave', async () => {
    const { home } = privateHome('tsr-private-folders-');
    const answers = path.join(home, 'dialog-answers');
    fs.writeFileSync(answers, JSON.stringify(path.join(home, 'Documents', 'Rose.tsr')) + '\n');
    host = await startHost([], { home, env: { TSR_TEST_DIALOG_ANSWERS: answers } });

    const prepared = (await json('document_prepare', { kind: 'project', json: project })) as { documentId: string };
    await json('document_publish', { documentId: prepared.documentId, name: 'Rose.tsr', knownPath: null, targetId: null });
    // A second design stays prepared and unpublished, as a save in progress.
    await json('document_prepare', { kind: 'project', json: project });
    const begun = (await json('recovery_begin', {})) as { token: string };
    expect(await json('recovery_write', { slot: 'hemforge.autosave', token: begun.token, revision: 1, text: project })).toBe(true);
    expect(fs.existsSync(path.join(home, 'Documents', 'Rose.tsr'))).toBe(true);

    const roots = ['config', 'state', 'data'].map((dir) => path.join(home, dir, APP));
    const entries = roots.flatMap((root) => modes(root).map((line) => `${line} (${path.relative(home, root)})`));
    // Each kind of file the program keeps is there to be judged.
    for (const name of ['document-keys.json', '.log', '.prepared', 'recovery']) {
      expect(entries.some((line) => line.includes(name)), name).toBe(true);
    }
    const wrong = entries.filter((line) => !line.startsWith('folder 700 ') && !line.startsWith('file 600 '));
    expect(wrong).toEqual([]);
  });
});
