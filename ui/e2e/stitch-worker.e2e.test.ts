// The stitch worker in Debian's chromium against the test host's page: a
// heavy design compiles in the worker while the page keeps answering, and
// the round trips of a job through the worker and on the page are measured
// (the figures are printed; docs/performance.md keeps them).
import fs from 'node:fs';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { hostContext, launchBrowser } from './browser';
import { pageBuildFile } from './host-calls';

const manifest = JSON.parse(fs.readFileSync(pageBuildFile('.vite/manifest.json'), 'utf8')) as {
  [source: string]: { file: string };
};

let browser: Browser;
let context: BrowserContext;

beforeAll(async () => {
  browser = await launchBrowser();
  context = await hostContext(browser);
});

afterAll(async () => {
  await browser?.close();
});

async function openEngine(): Promise<Page> {
  const page = await context.newPage();
  await page.goto(inject('hostUrl'));
  await page.waitForFunction(() => document.documentElement.dataset.engine !== undefined, null, { timeout: 60_000 });
  // Imported by a page-side expression: a function passed to evaluate would
  // have its import() rewritten by the test runner.
  const urls = ['engine/core.ts', 'engine/stitch-worker-client.ts'].map((name) => '/' + manifest[name]!.file);
  await page.evaluate(
    `Promise.all(${JSON.stringify(urls)}.map((url) => import(url)))` +
      `.then(([core, client]) => { globalThis.__e2eStitch = { core, client }; })`,
  );
  return page;
}

interface Figures {
  readonly commands: number;
  readonly workerMs: number;
  readonly longestTaskMs: number;
  readonly longTasks: number;
  readonly frames: number;
  readonly pageLongestTaskMs: number;
  readonly pageFrames: number;
  readonly emptyWorkerMs: number;
  readonly emptyInlineMs: number;
  readonly planInlineMs: number;
  readonly planPackedInlineMs: number;
  readonly planWorkerMs: number;
}

describe('the stitch worker on the real page', () => {
  it('compiles a heavy design in the worker while the page stays responsive', async () => {
    const page = await openEngine();
    const figures = await page.evaluate(async (): Promise<Figures> => {
      type Fields = Record<string, unknown>;
      interface Handle {
        promise: Promise<unknown>;
        release(): void;
      }
      const { core: coreModule, client } = (globalThis as unknown as {
        __e2eStitch: {
          core: { loadCore(): Promise<Record<string, (...args: unknown[]) => unknown>> };
          client: {
            stitchWorkerClient(): { scheduler: { submit(kind: string, key: string, payload: unknown, ground: number): Handle } };
            groundOfKind(kind: string): number;
          };
        };
      }).__e2eStitch;
      const core = await coreModule.loadCore();
      const snap = { maxSatinStitchMm: 8, runningDynamicStrength: 4, trimThresholdMm: 8, tieStitchMm: 0.7, machineSpeedSpm: 600 };
      const fill = core.defaultStitchParams!('fill');
      const running = core.defaultStitchParams!('running');
      const corner = (x: number, y: number) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
      const objects: Fields[] = [];
      // 90 filled 16 mm squares, each with its outline: about 40,000 commands.
      for (let i = 0; i < 90; i++) {
        const x = -100 + (i % 10) * 20;
        const y = -100 + Math.floor(i / 10) * 20;
        const path = { subpaths: [{ closed: true, anchors: [corner(x, y), corner(x + 16, y), corner(x + 16, y + 16), corner(x, y + 16)] }] };
        objects.push({ id: `f${i}`, name: `F${i}`, path, colorId: 'a', params: fill, visible: true, locked: false });
        objects.push({ id: `l${i}`, name: `L${i}`, path, colorId: 'b', params: running, visible: true, locked: false });
      }
      const project = {
        designName: 'Heavy',
        objects,
        palette: [
          { id: 'a', hex: '#c03030', name: 'A' },
          { id: 'b', hex: '#3030c0', name: 'B' },
        ],
        hoop: { name: 'Large', widthMm: 240, heightMm: 240 },
        image: null,
      };
      const options = { tieStitches: true };
      const scheduler = client.stitchWorkerClient().scheduler;
      let round = 0;
      const run = async (kind: string, payload: Fields) => {
        const handle = scheduler.submit(kind, `e2e-${round++}`, { kind, snap, ...payload }, client.groundOfKind(kind));
        try {
          return await handle.promise;
        } finally {
          handle.release();
        }
      };
      const timed = async (body: () => unknown, times: number) => {
        const runs: number[] = [];
        for (let i = 0; i < times; i++) {
          const t = performance.now();
          await body();
          runs.push(performance.now() - t);
        }
        return runs.sort((p, q) => p - q)[Math.floor(times / 2)]!;
      };
      // The first job starts the worker and its core; the figures below are of a warm worker.
      await run('counts', { objects: [] });
      const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      await nextFrame();
      await nextFrame();

      // Long tasks (50 ms and more) and animation frames while `body` runs.
      const watched = async (body: () => Promise<unknown> | unknown) => {
        let longest = 0;
        let count = 0;
        const observer = new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) {
            count += 1;
            longest = Math.max(longest, entry.duration);
          }
        });
        observer.observe({ type: 'longtask' });
        let frames = 0;
        let counting = true;
        const countFrame = () => {
          frames += 1;
          if (counting) requestAnimationFrame(countFrame);
        };
        requestAnimationFrame(countFrame);
        const t = performance.now();
        const value = await body();
        const ms = performance.now() - t;
        await nextFrame();
        counting = false;
        // Long tasks are reported after they end; one more turn lets the last arrive.
        await new Promise((resolve) => setTimeout(resolve, 50));
        observer.disconnect();
        return { value, ms, longest, count, frames };
      };
      const inWorker = await watched(() => run('compile', { project, options }));
      // The same compile on the page's thread, to show what the observer sees when the page is blocked.
      const onPage = await watched(() => core.compileProjectPlan!(project, options, snap));

      const empty = { objects: [] };
      return {
        commands: (inWorker.value as { value: { stitches: unknown[] } }).value.stitches.length,
        workerMs: inWorker.ms,
        longestTaskMs: inWorker.longest,
        longTasks: inWorker.count,
        frames: inWorker.frames,
        pageLongestTaskMs: onPage.longest,
        pageFrames: onPage.frames,
        emptyWorkerMs: await timed(() => run('counts', empty), 21),
        emptyInlineMs: await timed(() => core.runStitchJob!({ kind: 'counts', snap, ...empty }), 21),
        planWorkerMs: await timed(() => run('compile', { project, options }), 5),
        planInlineMs: await timed(() => core.compileProjectPlan!(project, options, snap), 5),
        planPackedInlineMs: await timed(() => core.compileProjectPlanPacked!(project, options, snap), 5),
      };
    });
    console.log(`stitch worker figures: ${JSON.stringify(figures)}`);
    expect(figures.commands).toBeGreaterThan(35_000);
    // The compile ran off the main thread: frames kept coming, and no task of the page was as long as it.
    expect(figures.frames).toBeGreaterThan(1);
    expect(figures.longestTaskMs).toBeLessThan(figures.workerMs);
    await page.close();
  });
});
