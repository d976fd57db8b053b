// The document key ring as the test host reads it from its configuration
// folder at start: whatever stands there, the start goes on at once, a ring
// that cannot be used is named with its file and reason (in the answers and
// the log, never with its bytes), a ring others may read is made private,
// and slots sealed under another ring come back once the right one returns.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { call, privateHome, startHost, type StartedHost } from './host-calls';

const APP = 'com.fernwaldstudio.tessaryn';
const testdata = fileURLToPath(new URL('../../host/documents/testdata/', import.meta.url));
const sealed = fs.readFileSync(path.join(testdata, 'rose-project-2026-01.tsr'));
const project = fs.readFileSync(path.join(testdata, 'rose-project.json'));

const ringOf = (home: string) => path.join(home, 'config', APP, 'document-keys.json');
const logOf = (home: string) => fs.readFileSync(path.join(home, 'state', APP, 'logs', 'tessaryn.log'), 'utf8');
const key = (byte: number) => Buffer.alloc(32, byte).toString('base64');
const ring = (id: string, k: string) => JSON.stringify({ currentKeyId: id, keys: [{ id, key: k }] });
const secret = Buffer.from('a secret of thirty-one bytes!!!').toString('base64');

/** Starts a host over a configuration folder that `prepare` filled first. */
async function hostWith(prepare: (file: string) => void, home?: string): Promise<StartedHost> {
  const folders = home ?? privateHome('tsr-key-ring-e2e-').home;
  fs.mkdirSync(path.dirname(ringOf(folders)), { recursive: true, mode: 0o700 });
  prepare(ringOf(folders));
  return startHost([], { home: folders });
}

const decode = (host: StartedHost) => call(host, 'document_decode', sealed, { 'Content-Type': 'application/octet-stream' });

describe('a key ring file that cannot be used', () => {
  const write = (text: string) => (file: string) => fs.writeFileSync(file, text, { mode: 0o600 });
  const cases: [string, (file: string) => void, string][] = [
    ['not JSON', write(`{${secret}`), 'not a document key ring: the file is not a JSON object'],
    ['empty', write(''), 'the file is empty'],
    ['a key of the wrong length', write(ring('k', secret)), 'not a document key ring: the key of k is not the base64 text of 32 bytes'],
    ['nested', write(JSON.stringify({ ring: JSON.parse(ring('k', key(1))) })), 'not a document key ring: currentKeyId is not'],
    [
      'without a key under its current id',
      write(JSON.stringify({ currentKeyId: 'k', keys: [{ id: 'j', key: key(1) }] })),
      'not a document key ring: no key has the id k',
    ],
    ['a pipe', (file) => execFileSync('mkfifo', ['-m', '600', file]), 'not a regular file'],
    ['a link to /dev/zero', (file) => fs.symlinkSync('/dev/zero', file), 'a symbolic link, not a regular file'],
  ];
  if (os.userInfo().uid !== 0) {
    cases.push(['unreadable', (file) => fs.writeFileSync(file, ring('k', key(1)), { mode: 0o000 }), 'Permission denied']);
  }

  it.each(cases)('%s: the start goes on and every seal or open names the file and why', async (_, prepare, reason) => {
    const host = await hostWith(prepare);
    try {
      const answer = `documents.keyRing\n${ringOf(host.home)}\n${reason}`;
      const prepared = await call(host, 'document_prepare', JSON.stringify({ kind: 'project', json: project.toString('utf8'), preview: null }));
      expect([prepared.kind, prepared.body.toString('utf8').slice(0, answer.length)]).toEqual(['error', answer]);
      const decoded = await decode(host);
      expect(decoded.body.toString('utf8').startsWith(answer)).toBe(true);
      const begun = JSON.parse((await call(host, 'recovery_begin', '{}')).body.toString('utf8'));
      const written = await call(host, 'recovery_write', JSON.stringify({ slot: 'hemforge.autosave', token: begun.token, revision: 1, text: 't' }));
      expect(written.body.toString('utf8').startsWith(answer)).toBe(true);
      const log = logOf(host.home);
      expect(log).toContain(`document key ring ${ringOf(host.home)} cannot be used: ${reason}`);
      expect(log).not.toContain(secret.slice(0, 16));
    } finally {
      host.stop();
    }
  });

  it.each([
    ['0644', 0o644],
    ['0666', 0o666],
  ])('a ring of mode %s is made private, logged, and used', async (shown, mode) => {
    const host = await hostWith((file) => {
      fs.writeFileSync(file, ring('own-1', key(1)));
      fs.chmodSync(file, mode);
    });
    try {
      expect(fs.statSync(ringOf(host.home)).mode & 0o777).toBe(0o600);
      expect(logOf(host.home)).toContain(`document key ring ${ringOf(host.home)} was readable by others (mode ${shown}); made private (0600)`);
      const prepared = await call(host, 'document_prepare', JSON.stringify({ kind: 'project', json: project.toString('utf8'), preview: null }));
      expect(prepared.kind).toBe('json');
      // A file sealed under a key id this ring lacks is the one case of the missing key.
      expect((await decode(host)).body.toString('utf8')).toBe('documents.key');
    } finally {
      host.stop();
    }
  });
});

describe('slots sealed under the right ring, across a start with the wrong one', () => {
  it('are neither restored nor lost under the wrong ring, and come back with the right one', async () => {
    const slot = async (host: StartedHost) => (await call(host, 'recovery_read', JSON.stringify({ slot: 'hemforge.autosave' }))).body.toString('utf8');
    const save = async (host: StartedHost, text: string) => {
      const begun = JSON.parse((await call(host, 'recovery_begin', '{}')).body.toString('utf8'));
      const body = JSON.stringify({ slot: 'hemforge.autosave', token: begun.token, revision: 1, text });
      expect((await call(host, 'recovery_write', body)).body.toString('utf8')).toBe('true');
    };
    const first = await startHost([], { prefix: 'tsr-key-ring-slots-e2e-' });
    const home = first.home;
    const programRing = fs.readFileSync(ringOf(home), 'utf8');
    await save(first, 'mine');
    first.stop('keep');

    // Another key under the program's own id.
    const wrong = await hostWith((file) => fs.writeFileSync(file, ring('project-2026-01', key(7)), { mode: 0o600 }), home);
    expect(await slot(wrong)).toBe('');
    await save(wrong, 'theirs');
    wrong.stop('keep');

    const right = await hostWith((file) => fs.writeFileSync(file, programRing, { mode: 0o600 }), home);
    try {
      expect(await slot(right)).toBe('mine');
      expect(logOf(home)).toContain('recovery slot hemforge.autosave restored from hemforge.autosave.protected.other-ring-');
    } finally {
      right.stop();
    }
  });
});
