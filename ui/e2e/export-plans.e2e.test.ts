// Exports and saves through the test host, for what they leave the page and
// the file: a heavy design (the 300-object reference design) exported into
// a folder is compiled in the stitch worker, and the page's long tasks from
// the export's start to its toast are logged with their lengths (they depend
// on the machine and its load, so they are figures, not something to hold
// to a number); a saved design carries its preview picture, which the host
// reads back from the sealed file as the open dialog shows it.
import fs from 'node:fs';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { commitReferenceDesign } from '../bench/bench-page';
import { type TestHost, launchBrowser, openScriptedWindow } from './browser';
import { call, privateHome } from './host-calls';

declare global {
  interface Window {
    __exportTasks?: { start: number; duration: number }[];
  }
}

let browser: Browser;
let home: string;
let host: TestHost;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  home = privateHome('tsr-export-plans-').home;
  fs.mkdirSync(out(), { recursive: true });
  ({ host, page } = await openScriptedWindow(browser, home, answers()));
});
afterEach(() => {
  host?.stop('keep');
  fs.rmSync(home, { recursive: true, force: true });
});

const out = () => path.join(home, 'Out');
const answers = () => path.join(home, 'dialog-answers');
const answerDialogs = (...paths: string[]) => fs.writeFileSync(answers(), paths.map((p) => JSON.stringify(p)).join('\n') + '\n');
const toastText = (on: Page) => on.evaluate(() => document.querySelector('.toast')?.textContent ?? '');

describe('exporting a heavy design', () => {
  // Its 300 colour blocks are more than a PES may hold: the export writes one DST.
  it('writes its file while the stitch worker compiles, and logs the page’s long tasks', async () => {
    await commitReferenceDesign(page, { grouped: false, selectAll: false });
    await page.evaluate(() => {
      const { documents } = window.__tsrPage!;
      documents.editor.getState().setDesignName('Reference');
    });
    answerDialogs(path.join(out(), 'reference.dst'));
    const { tasks, from, to, stitches, toast } = await page.evaluate(async () => {
      const seen: { start: number; duration: number }[] = [];
      const observer = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) seen.push({ start: Math.round(entry.startTime), duration: Math.round(entry.duration) });
      });
      observer.observe({ type: 'longtask' });
      const { documents } = window.__tsrPage!;
      const start = performance.now();
      await documents.exports.run({ kind: 'format', format: 'dst' } as never);
      const end = performance.now();
      // The observer reports a task after it ends: one more turn lets the last one in.
      await new Promise((resolve) => setTimeout(resolve, 50));
      observer.disconnect();
      const plan = documents.core.compileProjectPlan(documents.editor.getState().project, { tieStitches: true });
      const toast = document.querySelector('.toast')?.textContent ?? '';
      return { tasks: seen.filter((t) => t.start >= start - 1), from: Math.round(start), to: Math.round(end), stitches: plan.stats.stitchCount, toast };
    });
    expect(toast).toMatch(/^reference\.dst exported — [\d,]+ stitches\.$/);
    expect(fs.readdirSync(out())).toEqual(['reference.dst']);
    // The file holds the design's own plan, whichever road computed it.
    const dst = 'reference.dst';
    const read = await page.evaluate(
      ({ name, data }) => window.__tsrPage!.documents.core.openStitchFile(name, new Uint8Array(data)).stitches.filter((c) => c.cmd === 'stitch').length,
      { name: dst, data: [...fs.readFileSync(path.join(out(), dst))] },
    );
    expect(read).toBeGreaterThan(stitches / 2);
    const longest = tasks.reduce((most, t) => Math.max(most, t.duration), 0);
    console.log(
      `heavy export (300 objects, ${stitches} stitches, DST): ${to - from} ms in all; ` +
        `${tasks.length} long task(s), the longest ${longest} ms: ${tasks.map((t) => `${t.start - from}+${t.duration}`).join(', ') || 'none'}`,
    );
  });
});

describe('saving a design', () => {
  it('seals its preview picture into the file, which the host reads back as the open dialog shows it', async () => {
    const hex = await page.evaluate(() => {
      const { documents } = window.__tsrPage!;
      const state = documents.editor.getState();
      const square = [[-15, -15], [15, -15], [15, 15], [-15, 15]].map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false }));
      const colour = state.project.palette[0]!;
      state.commit({
        ...state.project,
        designName: 'Rose',
        objects: [
          { id: 'square', name: 'square', path: { subpaths: [{ closed: true, anchors: square }] }, colorId: colour.id, params: documents.core.defaultStitchParams('fill'), visible: true, locked: false },
        ] as never,
      });
      return colour.hex;
    });
    const file = path.join(out(), 'rose.tsr');
    answerDialogs(file);
    await page.evaluate(() => window.__tsrPage!.documents.saves.saveProject('saveAs'));
    await expect.poll(() => toastText(page)).toContain('saved');
    expect(fs.existsSync(file)).toBe(true);
    const reply = await call(host, 'document_preview', JSON.stringify({ path: file }));
    expect(reply.kind).toBe('json');
    const url = JSON.parse(reply.body.toString('utf8')) as string;
    expect(url.startsWith('data:image/png;base64,')).toBe(true);
    // The picture as the page draws it: its size, white in the margin, the square's colour in the middle.
    const picture = await page.evaluate(async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      const canvas = Object.assign(document.createElement('canvas'), { width: image.width, height: image.height });
      const ctx = canvas.getContext('2d')!;
      ctx.drawImage(image, 0, 0);
      const at = (x: number, y: number) => {
        const [r, g, b] = ctx.getImageData(x, y, 1, 1).data;
        return `#${[r, g, b].map((v) => v!.toString(16).padStart(2, '0')).join('')}`;
      };
      return { width: image.width, height: image.height, corner: at(2, 2), middle: at(image.width / 2, image.height / 2) };
    }, url);
    expect(picture).toEqual({ width: 256, height: 256, corner: '#ffffff', middle: hex.toLowerCase() });
  });
});
