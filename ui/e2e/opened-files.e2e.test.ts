// Files named at launch reach the page: the interface empties the queue with
// opened_files and reads each file with read_opened_file, at start and on
// every "open-files" event.
import { mkdtempSync, realpathSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, startTestHost, type TestHost } from './browser';

let browser: Browser;
let host: TestHost;
const folder = mkdtempSync(join(tmpdir(), 'tsr-opened-'));

beforeAll(async () => {
  writeFileSync(join(folder, 'rose.dst'), Buffer.from([1, 2, 3, 4, 5]));
  writeFileSync(join(folder, 'notes.txt'), 'not a design');
  browser = await launchBrowser();
  // A relative path, resolved against the program's working directory, and
  // an argument that is no design at all.
  host = await startTestHost(['rose.dst', 'notes.txt', '--verbose'], folder);
});

afterAll(async () => {
  await browser?.close();
  host?.stop();
});

function recordCommands(page: Page): Array<{ command: string; body: unknown; reply: string | null; size: number }> {
  const seen: Array<{ command: string; body: unknown; reply: string | null; size: number }> = [];
  page.on('response', async (response) => {
    const match = /\/__tsr\/ipc\/([^?]+)$/.exec(response.url());
    if (!match) return;
    const text = response.request().postData();
    const body = await response.body().catch(() => Buffer.alloc(0));
    seen.push({
      command: decodeURIComponent(match[1]!),
      body: text ? JSON.parse(text) : null,
      reply: response.headers()['x-tsr-reply'] ?? null,
      size: body.length,
    });
  });
  return seen;
}

describe('opened files', () => {
  it('reads the launch paths once at start and asks again on "open-files"', async () => {
    const ctx = await host.context(browser);
    const page = await ctx.newPage();
    const commands = recordCommands(page);
    await page.goto(host.url);

    await expect.poll(() => commands.filter((c) => c.command === 'read_opened_file').length).toBe(1);
    const read = commands.find((c) => c.command === 'read_opened_file')!;
    // The page is handed the path the host holds as chosen: made whole.
    expect(read.body).toEqual({ path: join(realpathSync(folder), 'rose.dst') });
    expect(read.reply).toBe('raw');
    expect(read.size).toBe(5);
    const asked = commands.filter((c) => c.command === 'opened_files').length;
    expect(asked).toBe(1);

    // The queue is empty now: the event brings another question and no read.
    // The page's event stream may still be connecting: say it until heard.
    await expect
      .poll(async () => {
        await page.evaluate(async () => {
          const internals = (window as unknown as { __TSR_INTERNALS__: { invoke(c: string, a: unknown): Promise<unknown> } })
            .__TSR_INTERNALS__;
          await internals.invoke('plugin:event|emit', { event: 'open-files', payload: [] });
        });
        return commands.filter((c) => c.command === 'opened_files').length;
      })
      .toBeGreaterThan(asked);
    expect(commands.filter((c) => c.command === 'read_opened_file')).toHaveLength(1);
    await ctx.close();
  });
});
