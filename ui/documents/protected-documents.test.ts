import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeHost, settle, stubPage } from '../host/testing';
import { setLocale } from '../messages/i18n';
import { ProtectedDocumentError, keyRingFailureText, projectSaveKey, readProtectedDocument, saveThroughHost } from './protected-documents';

const bytes = (text: string) => new TextEncoder().encode(text);
const SEALED = new Uint8Array([...bytes('TSRDOC1'), 0, 1, 2, 3, 250]);

beforeEach(() => setLocale('en'));
afterEach(() => vi.unstubAllGlobals());

async function failureOf(promise: Promise<unknown>): Promise<ProtectedDocumentError> {
  const error = await promise.then(
    () => undefined,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(ProtectedDocumentError);
  return error as ProtectedDocumentError;
}

describe('reading a document', () => {
  it('opens a plain file without the host, with one byte-order mark removed', async () => {
    stubPage();
    expect(await readProtectedDocument(bytes('\uFEFF{"kind":"tessaryn-project"}'))).toBe('{"kind":"tessaryn-project"}');
  });

  it('refuses a sealed file without the desktop host', async () => {
    stubPage();
    const error = await failureOf(readProtectedDocument(SEALED));
    expect(error.code).toBe('documents.nativeRequired');
    expect(error.message).toBe('Protected projects can only be saved or opened in the installed Tessaryn app.');
  });

  it('has the host unseal a sealed file, sent in standard Base64', async () => {
    const host = fakeHost({ document_decode: () => Array.from(bytes('\uFEFF{"a":1}')) });
    stubPage({ internals: host.internals });
    expect(await readProtectedDocument(SEALED)).toBe('\uFEFF{"a":1}');
    expect(host.calls[0]!.args).toEqual({ data: btoa(String.fromCharCode(...SEALED)) });
  });

  it.each([
    ['documents.version', 'documents.version', 'This file requires a newer version of Tessaryn.'],
    ['path was not chosen in this session', 'path was not chosen in this session', 'The document could not be read or fully saved. Please try again.'],
    [new Error('documents.tooLarge'), 'documents.tooLarge', 'This file is too large to process on this device.'],
    [{ odd: true }, 'documents.io', 'The document could not be read or fully saved. Please try again.'],
  ])('a host failure %j reaches the user with code %s', async (thrown, code, text) => {
    stubPage({ internals: fakeHost({ document_decode: () => Promise.reject(thrown) }).internals });
    const error = await failureOf(readProtectedDocument(SEALED));
    expect(error.code).toBe(code);
    expect(error.message).toBe(text);
  });
});

describe('a key ring file that gives no ring', () => {
  const ring = '/home/user/.config/com.fernwaldstudio.tessaryn/document-keys.json';
  const said = (reason: string) =>
    `The document key ring ${ring} cannot be used: ${reason}. Projects cannot be saved or restored until that file is repaired.`;

  it.each([
    ['not a regular file', 'not a regular file'],
    ['not a document key ring: the file is not a JSON object', 'not a document key ring: the file is not a JSON object'],
  ])('is named with its file and reason %j, never as a missing key', async (reason, shown) => {
    const answer = `documents.keyRing\n${ring}\n${reason}`;
    stubPage({ internals: fakeHost({ document_decode: () => Promise.reject(answer) }).internals });
    const error = await failureOf(readProtectedDocument(SEALED));
    expect(error.code).toBe('documents.keyRing');
    expect(error.message).toBe(said(shown));
    expect(error.message).not.toMatch(/update/i);
    expect(keyRingFailureText(error)).toBe(said(shown));
    expect(keyRingFailureText(answer)).toBe(said(shown));
    expect(keyRingFailureText(new Error(answer))).toBe(said(shown));
  });

  it('leaves every other failure to its own words', () => {
    for (const other of ['documents.key', 'documents.keyRing', new ProtectedDocumentError('documents.io'), undefined, { odd: 1 }]) {
      expect(keyRingFailureText(other)).toBeNull();
    }
    expect(new ProtectedDocumentError('documents.key').message).toBe('This app version does not have the file key. Update Tessaryn.');
  });
});

describe('saving through the host', () => {
  let prepared = 0;
  let publish: (args: { knownPath: string | null }) => unknown;
  let host: ReturnType<typeof fakeHost>;
  beforeEach(() => {
    prepared = 0;
    publish = ({ knownPath }) => ({ path: knownPath ?? '/home/user/Documents/picked.tsr' });
    host = fakeHost({
      document_prepare: () => ({ documentId: `doc-${++prepared}`, byteLength: 10, kind: 'project' }),
      document_publish: (args) => publish(args),
      document_discard: () => null,
    });
    stubPage({ internals: host.internals });
  });

  const save = (key: string, knownPath: string | null, forceDialog = false) =>
    saveThroughHost('project', '{}', null, 'Rose.tsr', knownPath, key, forceDialog);

  it('prepares, publishes to the known path and discards the prepared copy', async () => {
    expect(await save(projectSaveKey('t1'), '/home/user/rose.tsr')).toBe('/home/user/rose.tsr');
    await settle();
    expect(host.calls).toEqual([
      { command: 'document_prepare', args: { kind: 'project', json: '{}', preview: null } },
      { command: 'document_publish', args: { documentId: 'doc-1', name: 'Rose.tsr', knownPath: '/home/user/rose.tsr', targetId: null } },
      { command: 'document_discard', args: { documentId: 'doc-1' } },
    ]);
  });

  it('a known path the host no longer allows falls back once to the save dialog; cancelling there gives nothing and still discards', async () => {
    publish = ({ knownPath }) => (knownPath ? Promise.reject('documents.access') : null);
    expect(await save(projectSaveKey('t2'), '/gone/rose.tsr')).toBeNull();
    await settle();
    const publishes = host.calls.filter((c) => c.command === 'document_publish').map((c) => (c.args as { knownPath: unknown }).knownPath);
    expect(publishes).toEqual(['/gone/rose.tsr', null]);
    expect(host.commands().at(-1)).toBe('document_discard');
  });

  it('two saves of one tab started at once: the second waits and reuses the path the first got', async () => {
    const first = save(projectSaveKey('t3'), null);
    const second = save(projectSaveKey('t3'), null);
    expect(await first).toBe('/home/user/Documents/picked.tsr');
    expect(await second).toBe('/home/user/Documents/picked.tsr');
    const publishes = host.calls.filter((c) => c.command === 'document_publish').map((c) => (c.args as { knownPath: unknown }).knownPath);
    expect(publishes).toEqual([null, '/home/user/Documents/picked.tsr']);
  });

  it('a failed save does not stop the one queued behind it; "save as" always asks', async () => {
    let fail = true;
    publish = ({ knownPath }) => (fail ? ((fail = false), Promise.reject('documents.io')) : { path: knownPath ?? '/picked.tsr' });
    const first = failureOf(save(projectSaveKey('t4'), '/home/user/a.tsr'));
    const second = save(projectSaveKey('t4'), '/home/user/a.tsr', true);
    expect((await first).code).toBe('documents.io');
    expect(await second).toBe('/picked.tsr');
  });

  it('an answer without a path is a failure, and nothing works without the desktop host', async () => {
    publish = () => ({});
    expect((await failureOf(save(projectSaveKey('t5'), null))).code).toBe('documents.io');
    vi.unstubAllGlobals();
    stubPage();
    expect((await failureOf(save(projectSaveKey('t5'), null))).code).toBe('documents.nativeRequired');
  });
});
