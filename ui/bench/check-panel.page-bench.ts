// The page while the check panel checks the 300-object design of
// commit.bench.ts (276 fill rings and one source on an axis of count 12),
// heavy enough to be checked in the stitch worker: the long tasks (over
// 50 ms) from the design's arrival until the findings and the heat are
// shown, the span of the design's own load, and the page core's calls of
// more than 10 ms, by name and start, to tell whose work a long task was.
// Prints figures and checks nothing.
import { it } from 'vitest';
import { openBenchPage } from './bench-page';

const SETTLE_MS = 240_000;
const CHECK_BUTTON = '.sidebar-rail-btn[data-panel="check"]';

declare global {
  interface Window {
    __longTasks?: { start: number; duration: number }[];
    /** Whether the check button carried its mark, at each change of its classes. */
    __checkMarks?: boolean[];
    __slowCalls?: [string, number, number][];
  }
}

it('the check panel on 300 objects, in the page', async () => {
  const { browser, page } = await openBenchPage();
  await page.evaluate(() => {
    const tasks: { start: number; duration: number }[] = [];
    window.__longTasks = tasks;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) tasks.push({ start: Math.round(entry.startTime), duration: Math.round(entry.duration) });
    }).observe({ type: 'longtask' });
    const core = window.__tsrPage!.documents.core as unknown as Record<string, (...args: unknown[]) => unknown>;
    const slow: [string, number, number][] = [];
    window.__slowCalls = slow;
    for (const name of Object.keys(core)) {
      const method = core[name];
      if (typeof method !== 'function') continue;
      core[name] = (...args: unknown[]) => {
        const start = performance.now();
        try {
          return method(...args);
        } finally {
          const took = performance.now() - start;
          if (took > 10) slow.push([name, Math.round(start), Math.round(took)]);
        }
      };
    }
    window.__tsrPage!.view.getState().setLiveCalc(true);
  });
  // The panel is open before the design comes, so its checks and heat start with the design.
  await page.click(CHECK_BUTTON);
  await page.locator('.check-panel .check-status.is-clear').waitFor({ timeout: SETTLE_MS });
  const since = await page.evaluate((selector) => {
    const button = document.querySelector(selector)!;
    const marks: boolean[] = [];
    window.__checkMarks = marks;
    new MutationObserver(() => marks.push(/is-(ok|warn)/.test(button.className))).observe(button, { attributes: true, attributeFilter: ['class'] });
    return performance.now();
  }, CHECK_BUTTON);
  const load = await page.evaluate(() => {
    const { documents } = window.__tsrPage!;
    const editor = documents.editor;
    const ring = (cx: number, cy: number, r: number) => ({
      subpaths: [{
        closed: true,
        anchors: Array.from({ length: 12 }, (_, k) => {
          const a = (k / 12) * 2 * Math.PI;
          const p = { x: cx + r * Math.cos(a), y: cy + r * Math.sin(a) };
          return { p, hIn: null, hOut: { x: p.x - 0.3 * Math.sin(a), y: p.y + 0.3 * Math.cos(a) }, smooth: false };
        }),
      }],
    });
    const project = editor.getState().project;
    const fill = documents.core.defaultStitchParams('fill');
    const colorId = project.palette[0]!.id;
    const object = (id: string, path: unknown) => ({ id, name: id, path, colorId, params: fill, visible: true, locked: false });
    const plain = Array.from({ length: 276 }, (_, i) => object(`o${i}`, ring(-60 + (i % 24) * 5, -60 + Math.floor(i / 24) * 5, 2)));
    const axis = { id: 'axis', name: 'Axis', center: { x: 0, y: 0 }, angleDeg: 90, count: 12, visible: true, locked: false };
    const design = { ...project, objects: [...plain, object('source', ring(20, 8, 3))], symmetryAxes: { axis } };
    const at = performance.now();
    editor.getState().loadProject(documents.core.linkSymmetry(design as never, 'axis', ['source']));
    return [Math.round(at), Math.round(performance.now())];
  });
  // The rail's mark goes while the checks run and comes back with their answer.
  await page.waitForFunction(() => {
    const marks = window.__checkMarks!;
    const gone = marks.indexOf(false);
    return gone >= 0 && marks.indexOf(true, gone) > gone;
  }, undefined, { timeout: SETTLE_MS, polling: 100 });
  const checked = await page.evaluate(() => Math.round(performance.now()));
  // The heat of the same plan follows.
  await page.locator('.ss-density-heat').waitFor({ timeout: SETTLE_MS });
  const figures = await page.evaluate((since) => ({
    longTasks: window.__longTasks!.filter((t) => t.start >= since && t.duration > 50),
    slowCalls: window.__slowCalls!.filter(([, start]) => start >= since),
    heat: Math.round(performance.now()),
  }), since);
  const findings = await page.locator('.check-panel .problem').count();
  console.log(JSON.stringify({ since: Math.round(since), load, checked, findings, ...figures }));
  await browser.close();
}, 2 * SETTLE_MS);
