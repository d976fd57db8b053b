// The embedded page in Debian's chromium, served by the test host with the
// program's own policy: the product name at once, inline code refused, and
// the WebAssembly core working on the page and in a module worker exactly as
// the native tests expect.
import fs from 'node:fs';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { hostContext, launchBrowser } from './browser';
import { pageBuildFile } from './host-calls';

interface Manifest {
  [source: string]: { file: string };
}

const manifest = JSON.parse(
  fs.readFileSync(pageBuildFile('.vite/manifest.json'), 'utf8'),
) as Manifest;
const golden = JSON.parse(
  fs.readFileSync(new URL('../../core/tests/data/flatten_cases.json', import.meta.url), 'utf8'),
) as { cases: Array<{ name: string; path: unknown; tolerance: number; flatten: unknown; pathKey: string }> };

let browser: Browser;
let context: BrowserContext;

beforeAll(async () => {
  browser = await launchBrowser();
  context = await hostContext(browser);
});

afterAll(async () => {
  await browser?.close();
});

async function openPage(path = '/'): Promise<{ page: Page; violations: string[] }> {
  const page = await context.newPage();
  const violations: string[] = [];
  page.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) violations.push(message.text());
  });
  await page.goto(new URL(path, inject('hostUrl')).href);
  return { page, violations };
}

describe('the embedded page', () => {
  it('shows the product name before any script runs', async () => {
    const page = await context.newPage();
    await page.route('**/assets/*.js', (route) => route.abort());
    await page.goto(inject('hostUrl'));
    expect(await page.title()).toBe('Tessaryn');
    expect(await page.locator('body').innerText()).toContain('Tessaryn');
    await page.close();
  });

  it('refuses an inline script and a script-inserted style without the nonce', async () => {
    const { page } = await openPage();
    const outcome = await page.evaluate(async () => {
      const refused: string[] = [];
      document.addEventListener('securitypolicyviolation', (e) => refused.push(e.violatedDirective));
      const script = document.createElement('script');
      script.textContent = 'window.__inlineRan = true;';
      document.head.appendChild(script);
      const style = document.createElement('style');
      style.textContent = 'body { outline: 7px solid rgb(1, 2, 3); }';
      document.head.appendChild(style);
      await new Promise((r) => setTimeout(r, 100));
      return {
        ran: (window as unknown as { __inlineRan?: boolean }).__inlineRan === true,
        outline: getComputedStyle(document.body).outlineWidth,
        refused,
      };
    });
    expect(outcome.ran).toBe(false);
    expect(outcome.outline).not.toBe('7px');
    expect(outcome.refused.some((d) => d.startsWith('script-src'))).toBe(true);
    expect(outcome.refused.some((d) => d.startsWith('style-src'))).toBe(true);
    await page.close();
  });

  it('serves the same page for the query ?help=1 and for unknown paths', async () => {
    for (const path of ['/?help=1', '/no/such/page', '/favicon.png']) {
      const { page } = await openPage(path);
      expect(await page.title(), path).toBe('Tessaryn');
      await page.close();
    }
  });

  it('loads the WebAssembly core on the page and in a module worker', async () => {
    const { page, violations } = await openPage();
    await page.waitForFunction(() => document.documentElement.dataset.engine !== undefined, null, {
      timeout: 60_000,
    });
    const state = await page.evaluate(() => ({ ...document.documentElement.dataset }));
    expect(state.engineError).toBeUndefined();
    expect(state.engine).toBe('ready');
    expect(violations).toEqual([]);
    await page.close();
  });

  it('flattens every golden path on the page and in a worker exactly as natively', async () => {
    const { page } = await openPage();
    // The modules are imported by a page-side expression: a function passed to
    // evaluate would have its import() rewritten by the test runner.
    const coreUrl = '/' + manifest['engine/core.ts']!.file;
    const clientUrl = '/' + manifest['engine/engine-client.ts']!.file;
    await page.evaluate(
      `Promise.all([import(${JSON.stringify(coreUrl)}), import(${JSON.stringify(clientUrl)})])` +
        `.then(([core, client]) => { globalThis.__e2eEngine = { core, client }; })`,
    );
    const results = await page.evaluate(async (cases) => {
      type Flatten = (path: unknown, tolerance: number) => unknown;
      const { core, client } = (globalThis as unknown as {
        __e2eEngine: {
          core: { loadCore(): Promise<{ flattenPath: Flatten; pathKey(path: unknown): string }> };
          client: {
            startEngineWorker(): { call(name: string, ...args: unknown[]): Promise<unknown>; terminate(): void };
          };
        };
      }).__e2eEngine;
      const onPage = await core.loadCore();
      const worker = client.startEngineWorker();
      const out = [];
      for (const c of cases) {
        out.push({
          page: onPage.flattenPath(c.path, c.tolerance),
          worker: await worker.call('flattenPath', c.path, c.tolerance),
          key: onPage.pathKey(c.path),
        });
      }
      worker.terminate();
      return out;
    }, golden.cases);
    expect(results).toHaveLength(golden.cases.length);
    for (const [i, c] of golden.cases.entries()) {
      const expected = (c.flatten as Array<{ closed: boolean; points: number[][] }>).map((line) => ({
        closed: line.closed,
        points: line.points.map(([x, y]) => ({ x, y })),
      }));
      expect(results[i]!.page, c.name).toEqual(expected);
      expect(results[i]!.worker, c.name).toEqual(expected);
      expect(results[i]!.key, c.name).toBe(c.pathKey);
    }
    await page.close();
  });
});
