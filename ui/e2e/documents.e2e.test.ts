// Protected documents through the test host's dispatcher: a project the
// program sealed under its own key opens, shows its preview, and a path
// the user never chose is refused by all three commands. The host reads its
// key ring from a configuration folder of its own, creating it on first start.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { call, startHost, type StartedHost } from './host-calls';

const testdata = fileURLToPath(new URL('../../host/documents/testdata/', import.meta.url));
const sealed = fs.readFileSync(path.join(testdata, 'rose-project-2026-01.tsr'));
const project = fs.readFileSync(path.join(testdata, 'rose-project.json'));
const preview = fs.readFileSync(path.join(testdata, 'rose-preview.png'));

const folder = fs.realpathSync(fs.mkdtempSync(path.join(fs.realpathSync('/tmp'), 'tsr-documents-e2e-')));
const rose = path.join(folder, 'rose.tsr');
const unchosen = path.join(folder, 'unchosen.tsr');
let host: StartedHost;

beforeAll(async () => {
  fs.writeFileSync(rose, sealed);
  fs.writeFileSync(unchosen, sealed);
  host = await startHost([rose], { prefix: 'tsr-documents-host-' });
});

afterAll(() => {
  host?.stop();
  fs.rmSync(folder, { recursive: true, force: true });
});

const pathBody = (file: string): string => JSON.stringify({ path: file });

describe('protected documents', () => {
  it('creates the key ring privately in its configuration on first start', () => {
    const ring = path.join(host.home, 'config', 'com.fernwaldstudio.tessaryn', 'document-keys.json');
    expect(fs.statSync(ring).mode & 0o777).toBe(0o600);
    expect(JSON.parse(fs.readFileSync(ring, 'utf8')).currentKeyId).toBe('project-2026-01');
  });

  it('reads a launch file and decodes it to the project in every request form', async () => {
    expect(JSON.parse((await call(host, 'opened_files', '{}')).body.toString('utf8'))).toEqual([rose]);
    const read = await call(host, 'read_opened_file', pathBody(rose));
    expect(read.kind).toBe('raw');
    expect(read.body.equals(sealed)).toBe(true);

    const forms: Array<string | Buffer> = [
      JSON.stringify({ data: sealed.toString('base64') }),
      JSON.stringify([...sealed]),
      sealed,
    ];
    for (const body of forms) {
      const decoded = await call(host, 'document_decode', body);
      expect(decoded.kind).toBe('raw');
      expect(decoded.body.equals(project)).toBe(true);
    }
    const tampered = Buffer.from(sealed);
    tampered[tampered.length - 1]! ^= 1;
    const refused = await call(host, 'document_decode', tampered);
    expect([refused.kind, refused.body.toString('utf8')]).toEqual(['error', 'documents.authentication']);
  });

  it('answers the preview of a chosen file from either preview command', async () => {
    for (const command of ['document_preview', 'read_document_preview']) {
      const reply = await call(host, command, pathBody(rose));
      expect(reply.kind, command).toBe('json');
      expect(JSON.parse(reply.body.toString('utf8')), command).toBe(`data:image/png;base64,${preview.toString('base64')}`);
    }
  });

  it('refuses every command for a file the user never chose', async () => {
    for (const command of ['read_opened_file', 'document_preview', 'read_document_preview']) {
      const reply = await call(host, command, pathBody(unchosen));
      expect([reply.kind, reply.body.toString('utf8')], command).toEqual(['error', 'path was not chosen in this session']);
    }
  });
});

describe('a file-size limit', () => {
  const limit = 1 << 20;
  let limited: StartedHost;

  beforeAll(async () => {
    limited = await startHost([], { prefix: 'tsr-documents-limited-', fileSizeLimit: limit });
  });

  afterAll(() => limited?.stop());

  it('fails a document larger than the limit with "documents.io" and the host keeps answering', async () => {
    // Random letters: the sealed file is at least as long as the text.
    const filler = Array.from({ length: 2 * limit }, () => String.fromCharCode(97 + Math.floor(Math.random() * 26))).join('');
    const json = JSON.stringify({ kind: 'tessaryn-project', project: { designName: filler } });
    const prepared = await call(limited, 'document_prepare', JSON.stringify({ kind: 'project', json, preview: null }));
    expect([prepared.kind, prepared.body.toString('utf8')]).toEqual(['error', 'documents.io']);
    expect(limited.child.exitCode).toBeNull();
    expect(limited.child.signalCode).toBeNull();

    const small = JSON.stringify({ kind: 'tessaryn-project', project: { designName: 'Rose' } });
    const fits = await call(limited, 'document_prepare', JSON.stringify({ kind: 'project', json: small, preview: null }));
    expect(fits.kind).toBe('json');
    const parked = path.join(limited.home, 'state', 'com.fernwaldstudio.tessaryn', 'protected-documents');
    // Only the document that fitted is parked: the failed one left nothing half-written.
    expect(fs.readdirSync(parked)).toEqual([`${JSON.parse(fits.body.toString('utf8')).documentId}.prepared`]);
  });
});
