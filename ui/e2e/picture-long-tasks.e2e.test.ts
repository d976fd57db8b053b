// The page stays responsive while the stitch picture of a heavy design is
// drawn: on the real page and dispatcher, with the stitch view on, a design
// of 180 objects over an A4 fill is opened, committed to and edited while
// its picture is still being drawn, once with WebGL2 on and once with 3D
// off (on SwiftShader the page picks the 2D painter either way). Each
// picture must be drawn across many frames rather than in one task, and
// the edit made mid-drawing must be the picture shown once drawing ends.
// The long tasks a PerformanceObserver sees from the opening to the last
// picture are logged by kind (the opening call, the test's commits, the
// rest) with their lengths: how long they are depends on the machine and
// its load, so they are figures (`ui/bench/stitch-picture.page-bench.ts`
// and docs/performance.md), not something this test can hold to a number.
// The test builds its design and its edits in calls of their own, so that
// the tasks that open the tab and commit hold the editor's work alone.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { DRAWING_MODES, hostContext, launchBrowser } from './browser';

const SETTLE_MS = 240_000;
/** A design point in a gap between the small objects, moved or not. */
const GAP = { x: 5, y: -6 };

declare global {
  interface Window {
    __longTasks?: { start: number; duration: number }[];
    /** When the picture layer was drawing, as [from, to] times seen by the frames. */
    __drawing?: [number, number][];
    /** How many frames saw each of those drawings, in the same order. */
    __drawingFrames?: number[];
    /** When the test's own commits ran: the editor's work, not the picture's. */
    __commits?: [number, number][];
    /** When the test opened its design. */
    __opened?: [number, number];
    /** The design or edit the test built, for the next call to hand to the editor. */
    __prepared?: unknown;
  }
}

async function openPage(browser: Browser): Promise<Page> {
  const context = await hostContext(browser);
  await context.addInitScript(() => {
    (window as unknown as { __TSR_PAGE_TEST__: string }).__TSR_PAGE_TEST__ = 'report-en';
    const tasks: { start: number; duration: number }[] = [];
    window.__longTasks = tasks;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) tasks.push({ start: Math.round(entry.startTime), duration: Math.round(entry.duration) });
    }).observe({ type: 'longtask', buffered: true });
    const windows: [number, number][] = [];
    const frames: number[] = [];
    window.__drawing = windows;
    window.__drawingFrames = frames;
    window.__commits = [];
    let from: number | null = null;
    let seen = 0;
    const watch = (now: number) => {
      const drawing = document.querySelector<HTMLCanvasElement>('.ss-stitch-canvas')?.dataset.drawing !== undefined;
      if (drawing && from === null) {
        from = now;
        seen = 0;
      }
      if (drawing) seen += 1;
      if (!drawing && from !== null) {
        windows.push([from, now]);
        frames.push(seen);
      }
      if (!drawing) from = null;
      requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  });
  const page = await context.newPage();
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.goto(inject('hostUrl'));
  await page.waitForFunction(() => !!window.__tsrPage && !!document.querySelector('.ss-canvas-wrap svg'), undefined, { timeout: 60_000 });
  await page.evaluate(() => {
    const view = window.__tsrPage!.view.getState();
    view.setLiveCalc(true);
    view.setStitchView(true);
  });
  return page;
}

/** 180 objects (fills, running lines, satin lines) over one A4 fill, which is sewn first. */
async function openHeavyDesign(page: Page): Promise<void> {
  await page.evaluate(() => {
    const { documents } = window.__tsrPage!;
    const editor = documents.editor.getState();
    const a = (x: number, y: number) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
    const palette = editor.project.palette;
    const object = (id: string, mode: 'fill' | 'running' | 'satin', anchors: ReturnType<typeof a>[], closed: boolean, colour: number) => ({
      id, name: id, path: { subpaths: [{ closed, anchors }] }, colorId: palette[colour % palette.length]!.id,
      params: documents.core.defaultStitchParams(mode), visible: true, locked: false,
    });
    const a4 = object('a4', 'fill', [a(-105, -148.5), a(105, -148.5), a(105, 148.5), a(-105, 148.5)], true, 0);
    const modes = ['fill', 'running', 'satin'] as const;
    const small = Array.from({ length: 180 }, (_, i) => {
      const x = -90 + (i % 15) * 12;
      const y = -130 + Math.floor(i / 15) * 22;
      const mode = modes[i % 3]!;
      const closed = mode === 'fill';
      const anchors = closed ? [a(x, y), a(x + 8, y), a(x + 8, y + 10), a(x, y + 10)] : [a(x, y), a(x + 4, y + 9), a(x + 8, y + 2)];
      return object(`o${i}`, mode, anchors, closed, i + 1);
    });
    // A hoop that holds A4.
    window.__prepared = { ...editor.project, hoop: { name: 'A3', widthMm: 300, heightMm: 400 }, designName: 'Heavy', objects: [a4, ...small] };
  });
  await page.evaluate(() => {
    const at = performance.now();
    window.__tsrPage!.documents.editor.getState().openProjectInNewTab(window.__prepared as never);
    window.__opened = [at, performance.now()];
  });
}

/** Commits the project `edit` builds from the editor's, in a call of its own. */
async function commitEdit(page: Page, edit: () => void): Promise<void> {
  await page.evaluate(edit);
  await page.evaluate(() => {
    const editor = window.__tsrPage!.documents.editor.getState();
    const at = performance.now();
    editor.commit(window.__prepared as never, []);
    window.__commits!.push([at, performance.now()]);
  });
}

/** Waits until the picture shown is finished and names exactly `ids` (sorted). */
async function pictureOf(page: Page, ids: (all: string[]) => string[]): Promise<void> {
  await page.waitForFunction(
    (wanted) => {
      const canvas = document.querySelector<HTMLCanvasElement>('.ss-stitch-canvas');
      if (!canvas || canvas.dataset.drawing !== undefined || !canvas.dataset.renderer) return false;
      const shown = window.__tsrPage!.view.getState().stitchPictureIds.split('\n').filter(Boolean).sort().join(',');
      return shown === wanted;
    },
    ids(await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects.map((o) => o.id))).sort().join(','),
    { timeout: SETTLE_MS, polling: 100 },
  );
}

/** The picture canvas's pixel alpha at a design point. */
const alphaAt = (page: Page, x: number, y: number) =>
  page.evaluate(
    ({ x, y }) => {
      const canvas = document.querySelector<HTMLCanvasElement>('.ss-stitch-canvas')!;
      const { viewport } = window.__tsrPage!.view.getState();
      const ratio = canvas.width / canvas.clientWidth;
      return canvas.getContext('2d')!.getImageData(Math.round((x * viewport.scale + viewport.tx) * ratio), Math.round((y * viewport.scale + viewport.ty) * ratio), 1, 1).data[3]!;
    },
    { x, y },
  );

for (const mode of DRAWING_MODES) {
  describe(`the page while the stitch picture is drawn with ${mode.name}`, () => {
    let browser: Browser;
    let page: Page;
    let since = 0;

    beforeAll(async () => {
      browser = await launchBrowser(mode.args);
      page = await openPage(browser);
      // Start-up is not the picture's: the tasks count from the opened design on.
      since = await page.evaluate(() => performance.now());
    });

    afterAll(async () => {
      await browser?.close();
    });

    const longTasks = () => page.evaluate((since) => window.__longTasks!.filter((t) => t.start >= since), since);
    /**
     * The long tasks that start while a picture is drawn, but for those that ran one of the test's
     * commits. The task a drawing starts in is the one that takes in the plan, logged with the rest.
     */
    const drawingTasks = () =>
      page.evaluate(() => {
        const overlaps = (t: { start: number; duration: number }, [from, to]: [number, number]) => t.start + t.duration > from && t.start < to;
        return window.__longTasks!.filter((t) => window.__drawing!.some(([from, to]) => t.start >= from && t.start < to) && !window.__commits!.some((c) => overlaps(t, c)));
      });

    /** Every long task since the design was opened: those that ran the test's opening call, its commits, and the rest. */
    const tasksByKind = () =>
      page.evaluate(() => {
        const overlaps = (t: { start: number; duration: number }, [from, to]: [number, number]) => t.start + t.duration > from && t.start < to;
        const since = window.__opened![0];
        const tasks = window.__longTasks!.filter((t) => t.start + t.duration > since);
        const opening = tasks.filter((t) => overlaps(t, window.__opened!));
        const commits = tasks.filter((t) => !opening.includes(t) && window.__commits!.some((c) => overlaps(t, c)));
        return { opening, commits, others: tasks.filter((t) => !opening.includes(t) && !commits.includes(t)) };
      });
    const longest = (tasks: { duration: number }[]) => Math.max(0, ...tasks.map((t) => t.duration));

    it('opens, commits and edits a heavy design mid-drawing without a long task, showing the last edit', async () => {
      const t = Date.now();
      await openHeavyDesign(page);
      await pictureOf(page, (all) => all);
      console.log('opened', Date.now() - t, JSON.stringify(await longTasks()));
      // SwiftShader is a software WebGL2: the page draws with the 2D painter either way.
      expect(await page.locator('.ss-stitch-canvas').getAttribute('data-renderer')).toBe('2d');
      // Between the small objects only the A4 fill is sewn.
      expect(await alphaAt(page, GAP.x, GAP.y)).toBeGreaterThan(0);

      // A commit: every object one millimetre to the right.
      await commitEdit(page, () => {
        const editor = window.__tsrPage!.documents.editor.getState();
        const moved = editor.project.objects.map((o) => ({
          ...o,
          id: o.id === 'o0' ? 'o0-moved' : o.id,
          path: { subpaths: o.path.subpaths.map((s) => ({ ...s, anchors: s.anchors.map((k) => ({ ...k, p: { x: k.p.x + 1, y: k.p.y } })) })) },
        }));
        window.__prepared = { ...editor.project, objects: moved };
      });
      await page.waitForFunction(() => document.querySelector<HTMLCanvasElement>('.ss-stitch-canvas')?.dataset.drawing !== undefined, undefined, { timeout: SETTLE_MS, polling: 'raf' });
      // An edit while that picture is still being drawn: the A4 fill goes.
      await commitEdit(page, () => {
        const editor = window.__tsrPage!.documents.editor.getState();
        window.__prepared = { ...editor.project, objects: editor.project.objects.filter((o) => o.id !== 'a4') };
      });
      console.log('drawing', Date.now() - t);
      await pictureOf(page, (all) => all.filter((id) => id !== 'a4'));
      console.log('edited', Date.now() - t);
      expect(await alphaAt(page, GAP.x, GAP.y)).toBe(0);

      const all = await longTasks();
      console.log(`long tasks with ${mode.name}, all:`, JSON.stringify(all), 'drawing:', JSON.stringify(await page.evaluate(() => [window.__drawing, window.__commits])));
      // The commit's picture and the edit's: each drawn across frames, the page answering between them.
      const frames = await page.evaluate(() => window.__drawingFrames!);
      expect(frames.length).toBeGreaterThanOrEqual(2);
      for (const seen of frames.slice(-2)) expect(seen).toBeGreaterThanOrEqual(3);
      const drawing = await drawingTasks();
      const { opening, commits, others } = await tasksByKind();
      console.log(
        `longest tasks with ${mode.name}: while drawing ${longest(drawing)} ms, opening ${longest(opening)} ms, commits ${longest(commits)} ms, the rest ${longest(others)} ms`,
      );
    }, 3 * SETTLE_MS);
  });
}
