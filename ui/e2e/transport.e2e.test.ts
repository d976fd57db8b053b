// The loopback transport admits only this run's browser: the token, the
// exact Host and the exact Origin.
import http from 'node:http';
import { describe, expect, it } from 'vitest';
import { inject } from 'vitest';

interface Reply {
  status: number;
  headers: http.IncomingHttpHeaders;
  body: string;
}

function request(path: string, headers: Record<string, string>, method = 'GET', body?: string): Promise<Reply> {
  const url = new URL(path, inject('hostUrl'));
  return new Promise((resolve, reject) => {
    const req = http.request(
      { host: url.hostname, port: url.port, path: url.pathname + url.search, method, headers, agent: false },
      (res) => {
        const chunks: Buffer[] = [];
        res.on('data', (c: Buffer) => chunks.push(c));
        res.on('end', () =>
          resolve({ status: res.statusCode ?? 0, headers: res.headers, body: Buffer.concat(chunks).toString('utf8') }),
        );
      },
    );
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

describe('loopback transport', () => {
  const host = () => new URL(inject('hostUrl')).host;
  const origin = () => new URL(inject('hostUrl')).origin;
  const cookie = () => `tsr-token=${inject('hostToken')}`;

  it('refuses requests without the right token, Host or Origin', async () => {
    const cases: Array<[string, Record<string, string>]> = [
      ['no token', { Host: host() }],
      ['wrong token', { Host: host(), Cookie: 'tsr-token=' + '0'.repeat(64) }],
      ['other Host', { Host: 'localhost:' + new URL(inject('hostUrl')).port, Cookie: cookie() }],
      ['other Origin', { Host: host(), Cookie: cookie(), Origin: 'http://evil.example' }],
      ['Origin with another port', { Host: host(), Cookie: cookie(), Origin: 'http://127.0.0.1:1' }],
    ];
    for (const [name, headers] of cases) {
      const reply = await request('/', headers);
      expect(reply.status, name).toBe(403);
      expect(reply.body, name).not.toContain('Tessaryn');
    }
  });

  it('serves the page with its policy to the token holder, by header or cookie', async () => {
    const ways: Record<string, string>[] = [
      { Host: host(), Cookie: cookie() },
      { Host: host(), 'X-Tsr-Token': inject('hostToken'), Origin: origin() },
    ];
    for (const headers of ways) {
      const reply = await request('/', headers);
      expect(reply.status).toBe(200);
      expect(reply.headers['content-type']).toBe('text/html');
      expect(reply.headers['content-security-policy']).toMatch(/script-src 'self' 'wasm-unsafe-eval' 'sha256-/);
      expect(reply.headers['access-control-allow-origin']).toBe(origin());
      expect(reply.body).toContain('Tessaryn');
      expect(reply.headers['access-control-allow-origin']).not.toBe('*');
    }
  });

  it('answers an unknown command with the framework text', async () => {
    const reply = await request(
      '/__tsr/ipc/no_such_command',
      { Host: host(), Cookie: cookie(), 'Content-Type': 'application/json' },
      'POST',
      '{}',
    );
    expect(reply.status).toBe(200);
    expect(reply.headers['x-tsr-reply']).toBe('error');
    expect(reply.body).toBe('Command no_such_command not found');
  });
});
