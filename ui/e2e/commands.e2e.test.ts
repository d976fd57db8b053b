// The program's named commands over the loopback transport, as the page's
// framework script sends them: argument failures word for word, unknown
// names, raw request bodies with their headers, and the launch paths that
// `opened_files` hands over once.
import fs from 'node:fs';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { hostContext, launchBrowser } from './browser';
import { call, startHost as startOwnHost, type Endpoint, type StartedHost } from './host-calls';

const suiteHost = (): Endpoint => ({ url: inject('hostUrl'), token: inject('hostToken') });

async function failure(command: string, body: string | Buffer, headers?: Record<string, string>): Promise<string> {
  const reply = await call(suiteHost(), command, body, headers);
  expect(reply.kind, command).toBe('error');
  return reply.body.toString('utf8');
}

// A test host of this file's own, started with launch arguments and kept
// apart from the suite's host by folders of its own.
const started: StartedHost[] = [];

async function startHost(args: string[]): Promise<Endpoint> {
  const host = await startOwnHost(args, { prefix: 'tsr-commands-e2e-' });
  started.push(host);
  return host;
}

afterAll(() => {
  for (const host of started) host.stop();
});

describe('command arguments', () => {
  it('fails a bad argument with the exact text, the first failing key first', async () => {
    const cases: Array<[string, string | Buffer, string]> = [
      [
        'read_opened_file',
        '{}',
        'invalid args `path` for command `read_opened_file`: command read_opened_file missing required key path',
      ],
      [
        'read_opened_file',
        '{"path": 5}',
        'invalid args `path` for command `read_opened_file`: invalid type: integer `5`, expected a string',
      ],
      [
        'read_opened_file',
        '{"path": null}',
        'invalid args `path` for command `read_opened_file`: invalid type: unit value, expected a string',
      ],
      [
        'read_opened_file',
        '{"path": ',
        'invalid args `path` for command `read_opened_file`: the arguments of command read_opened_file are not valid JSON',
      ],
      [
        'rename_known_file',
        '{"path": "a.tsr", "newname": "b.tsr"}',
        'invalid args `newName` for command `rename_known_file`: command rename_known_file missing required key newName',
      ],
      [
        'rename_known_file',
        Buffer.from('{"path": "a.tsr"}'),
        'invalid args `path` for command `rename_known_file`: command rename_known_file expected a value for key path ' +
          'but the IPC call used a bytes payload',
      ],
      [
        'print_file',
        '{"name": "sheet.pdf"}',
        'invalid args `data` for command `print_file`: command print_file missing required key data',
      ],
      ['print_file', '{}', 'invalid args `name` for command `print_file`: command print_file missing required key name'],
      [
        'recovery_write',
        '{"slot": "s", "token": "t", "revision": -1}',
        'invalid args `revision` for command `recovery_write`: invalid value: integer `-1`, expected u64',
      ],
      [
        'export_file',
        '{"defaultName": "rose.dst", "data": [1, 256]}',
        'invalid args `data` for command `export_file`: invalid value: integer `256`, expected u8',
      ],
    ];
    for (const [command, body, expected] of cases) expect(await failure(command, body), command).toBe(expected);
  });

  it('answers the commands of owners not yet in this build only after their arguments passed', async () => {
    // Served commands with the same arguments do their work: the path was never chosen.
    expect(await failure('read_document_preview', '{"path": "rose.tsr", "extra": true}')).toBe(
      'path was not chosen in this session',
    );
    expect(await failure('read_opened_file', '{"path": "no-such-rose.tsr", "extra": true}')).toBe(
      'path was not chosen in this session',
    );
    expect(await failure('recovery_write', '{"slot": "s", "token": "t", "revision": 7, "text": null}')).toBe(
      'documents.invalid',
    );
    expect(await failure('print_file', '{"name": "a.pdf", "data": [37]}')).toBe('not available in this build');
    expect(await failure('machine_export_publish', '{"operationId": "op"}')).toBe('publication.invalid');
    expect(await failure('ios_export_pending', Buffer.from([1, 2, 3]))).toBe('iOS only');
  });
});

describe('command names', () => {
  it('answers a name outside the table with the not-found text', async () => {
    for (const name of ['Opened_files', 'opened_files ', 'plugin_window', 'no_such_command']) {
      expect(await failure(name, '{}')).toBe(`Command ${name} not found`);
    }
  });
});

describe('raw request bodies', () => {
  // A film chunk is the raw body that travels inward, with the recording
  // named in its headers (raw replies: opened-files.e2e.test.ts).
  it('carries a film chunk as bytes with its headers', async () => {
    const chunk = Buffer.from([0x1a, 0x45, 0xdf, 0xa3, 0x00, 0xff]);
    expect(await failure('film_chunk', chunk, { 'X-Film-Id': 'f1', 'X-Film-Sequence': '0' })).toBe(
      'not available in this build',
    );
    expect(await failure('film_chunk', chunk, { 'X-Film-Id': 'f1' })).toBe('film-sequence');
    expect(await failure('film_chunk', chunk, { 'X-Film-Sequence': '4' })).toBe('film-id');
    expect(await failure('film_chunk', '[26, 69]', { 'X-Film-Id': 'f1', 'X-Film-Sequence': '1' })).toBe(
      'film-binary-required',
    );
    expect(await failure('film_chunk', Buffer.alloc(0), { 'X-Film-Id': 'f1', 'X-Film-Sequence': '1' })).toBe(
      'film-size-or-sequence',
    );
  });
});

describe('from the page', () => {
  // The loopback page carries no framework script, so the page posts the
  // way that script does: JSON or bytes, the reply kind in X-Tsr-Reply.
  it('gets the failure text and sends raw bytes with headers', async () => {
    const browser = await launchBrowser();
    try {
      const page = await (await hostContext(browser)).newPage();
      await page.goto(inject('hostUrl'));
      const replies = await page.evaluate(async () => {
        const post = async (command: string, body: BodyInit, headers: Record<string, string>) => {
          const response = await fetch('/__tsr/ipc/' + encodeURIComponent(command), { method: 'POST', body, headers });
          return [response.headers.get('X-Tsr-Reply'), await response.text()];
        };
        return [
          await post('delete_known_file', JSON.stringify({ path: ['a.tsr'] }), { 'Content-Type': 'application/json' }),
          await post('film_chunk', new Uint8Array([1, 2, 3]), {
            'Content-Type': 'application/octet-stream',
            'X-Film-Id': 'f1',
            'X-Film-Sequence': '12',
          }),
        ];
      });
      expect(replies).toEqual([
        ['error', 'invalid args `path` for command `delete_known_file`: invalid type: sequence, expected a string'],
        ['error', 'not available in this build'],
      ]);
    } finally {
      await browser.close();
    }
  });
});

describe('opened_files', () => {
  it('hands over the launch paths once, in order, then an empty list', async () => {
    const args = ['rose.tsr', '-flag.tsr', 'notes.txt', '/tmp/designs/Tulip.DST', 'rose.tsr', 'a b.svg'];
    const host = await startHost(args);
    const first = await call(host, 'opened_files', '{}');
    expect(first.kind).toBe('json');
    // Relative paths come made whole against the host's working directory,
    // as the allow-list holds them.
    const cwd = fs.realpathSync(process.cwd());
    expect(JSON.parse(first.body.toString('utf8'))).toEqual([
      path.join(cwd, 'rose.tsr'),
      '/tmp/designs/Tulip.DST',
      path.join(cwd, 'a b.svg'),
    ]);
    // Reads no keys, so a raw byte body is answered like any other.
    const second = await call(host, 'opened_files', Buffer.from([0xff]));
    expect(second.kind).toBe('json');
    expect(second.body.toString('utf8')).toBe('[]');
  });
});
