// A design of 400 open running lines opened on the real page and drawn with
// the stitch view on, once with WebGL2 and once with 3D switched off, then
// zoomed a few times so that the picture is drawn again: every line is
// drawn, and neither the page nor a worker logs an error (a core that stops
// on a stray pointer says "core stopped: …"; the module under
// AddressSanitizer reports "AddressSanitizer: …" on the console first).
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type TestHost, DRAWING_MODES, launchBrowser, startTestHost } from './browser';
import { dropDesign, openEditorPage } from './editor-page';
import { privateHome } from './host-calls';

const LINES = 400;
const SAMPLE = JSON.parse(fs.readFileSync(new URL('./fixtures/canvas-sample.tsr', import.meta.url), 'utf8'));

/** The sample's envelope and palette around 400 open three-point lines across the 100 mm hoop. */
function manyLines(): Buffer {
  const anchor = (x: number, y: number) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
  const palette: { id: string }[] = SAMPLE.project.palette;
  const objects = Array.from({ length: LINES }, (_, i) => {
    const y = -45 + (i * 90) / LINES;
    return {
      id: `line-${i}`,
      name: `Line ${i + 1}`,
      path: { subpaths: [{ closed: false, anchors: [anchor(-40, y), anchor(0, y + (i % 2 ? 3 : -3)), anchor(40, y)] }] },
      colorId: palette[i % palette.length]!.id,
      params: { mode: 'running', stitchLenMm: 2.5 },
      visible: true,
      locked: false,
    };
  });
  const project = { ...SAMPLE.project, designName: 'Four hundred lines', objects };
  return Buffer.from(JSON.stringify({ ...SAMPLE, project }));
}

const drawnIds = (page: Page) =>
  page.evaluate(() => window.__tsrPage!.view.getState().stitchPictureIds.split('\n').filter((id) => id !== ''));

const litPixels = (page: Page) =>
  page.evaluate(() => {
    const canvas = document.querySelector<HTMLCanvasElement>('.ss-stitch-canvas')!;
    const data = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
    let lit = 0;
    for (let i = 3; i < data.length; i += 4) if (data[i]! > 0) lit += 1;
    return lit;
  });

for (const mode of DRAWING_MODES) {
  describe(`a 400-line design in the stitch view with ${mode.name}`, () => {
    const home = privateHome('tsr-many-lines-').home;
    const errors: string[] = [];
    let browser: Awaited<ReturnType<typeof launchBrowser>>;
    let host: TestHost;
    let page: Page;

    beforeAll(async () => {
      browser = await launchBrowser(mode.args);
      host = await startTestHost([], undefined, { home });
      page = await openEditorPage(browser, host);
      // The context hears the page and its workers alike.
      page.context().on('console', (message) => {
        if (message.type() === 'error') errors.push(message.text());
      });
      page.context().on('weberror', (error) => errors.push(String(error.error())));
      // The test browser's WebGL2 is a software one, which the page leaves for the 2D painter
      // unless told otherwise: the WebGL2 run asks for it.
      await page.evaluate((webgl) => {
        if (webgl) localStorage.setItem('hemforge.stitchPainter', 'webgl');
        const { view } = window.__tsrPage!;
        view.getState().setLiveCalc(true);
        view.getState().setStitchView(true);
      }, mode.args.length === 0);
    });

    afterAll(async () => {
      await browser?.close();
      host?.stop();
      fs.rmSync(home, { recursive: true, force: true });
    });

    it('opens it and draws every line, with no error from the page or a worker', { timeout: 600_000 }, async () => {
      // The module under AddressSanitizer opens it many times slower than the usual one.
      await dropDesign(page, manyLines(), 'four-hundred-lines.tsr', 'Four hundred lines', 300_000);
      await expect.poll(async () => (await drawnIds(page)).length, { timeout: 300_000, interval: 500 }).toBe(LINES);
      const renderer = await page.locator('.ss-stitch-canvas').getAttribute('data-renderer');
      expect(renderer).toBe(mode.args.length === 0 ? 'webgl' : '2d');
      expect(await litPixels(page)).toBeGreaterThan(2000);
      expect(errors).toEqual([]);
    });

    it('draws it again at each zoom without an error', async () => {
      await page.evaluate(async () => {
        const { view } = window.__tsrPage!;
        const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        for (const factor of [1.5, 1.5, 2, 0.5, 0.25]) {
          const { viewport } = view.getState();
          view.getState().setViewport({ ...viewport, scale: viewport.scale * factor });
          await frame();
        }
      });
      expect(await drawnIds(page)).toHaveLength(LINES);
      expect(await litPixels(page)).toBeGreaterThan(0);
      expect(errors).toEqual([]);
    });
  });
}
