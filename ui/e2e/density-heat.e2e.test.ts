// The density heat on the editor canvas in the served page: opening the
// check panel's heat shows the tab's thread density as an image over the
// design, hot over a deliberately dense fill, and closing the panel takes
// it away.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DRAWING_MODES, launchBrowser } from './browser';
import { openCanvasSample } from './canvas-sample-page';

/** The heat image's pixel over a design point (millimetres), read from the image itself. */
function heatAt(page: Page, x: number, y: number) {
  return page.evaluate(
    async ({ x, y }) => {
      const image = document.querySelector<HTMLImageElement>('.ss-density-heat')!;
      const picture = new Image();
      picture.src = image.src;
      await picture.decode();
      const canvas = document.createElement('canvas');
      canvas.width = picture.width;
      canvas.height = picture.height;
      const ctx = canvas.getContext('2d')!;
      ctx.drawImage(picture, 0, 0);
      const px = Math.floor(x - Number(image.dataset.x));
      const py = Math.floor(y - Number(image.dataset.y));
      const [r, g, b, a] = ctx.getImageData(px, py, 1, 1).data;
      return { r: r!, g: g!, b: b!, a: a! };
    },
    { x, y },
  );
}

for (const mode of DRAWING_MODES) {
  describe(`the density heat with ${mode.name}`, () => {
    let browser: Browser;
    let page: Page;

    beforeAll(async () => {
      browser = await launchBrowser(mode.args);
      page = await openCanvasSample(browser);
      await page.evaluate(() => {
        const { core, editor, recompile } = window.__canvasSample!;
        const a = (x: number, y: number) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
        // Rows 0.05 mm apart: nearly five times the thread of a normal fill.
        const params = { ...core.defaultStitchParams('fill'), spacingMm: 0.05, underlay: 'none' };
        const dense = {
          id: 'dense', name: 'Dense', colorId: editor.getState().project.palette[0]!.id, visible: true, locked: false,
          path: { subpaths: [{ closed: true, anchors: [a(-45, 25), a(-25, 25), a(-25, 45), a(-45, 45)] }] }, params,
        };
        editor.getState().addObjects([dense as never]);
        recompile();
      });
    });

    afterAll(async () => {
      await browser?.close();
    });

    it('shows nothing until the check panel opens the heat', async () => {
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 600)));
      expect(await page.locator('.ss-density-heat').count()).toBe(0);
    });

    it('marks the dense fill hot, the image spanning it cell for cell', async () => {
      await page.evaluate(() => window.__canvasSample!.heat.getState().setPanelOpen(true));
      await page.locator('.ss-density-heat').waitFor({ timeout: 30_000 });
      expect(await page.locator('.ss-density-heat').evaluate((e) => (e as HTMLElement).style.imageRendering)).toBe('pixelated');
      const hot = await heatAt(page, -35, 35);
      expect(hot.a).toBeGreaterThan(100);
      expect(hot.r).toBeGreaterThan(hot.g + 60);
      // On screen the image spans the dense fill, a millimetre a cell, and lies over the stitches.
      const placed = await page.evaluate(() => {
        const image = document.querySelector<HTMLImageElement>('.ss-density-heat')!;
        const { scale, tx, ty } = window.__canvasSample!.view.getState().viewport;
        const box = image.getBoundingClientRect();
        const frame = image.parentElement!.getBoundingClientRect();
        const left = (box.left - frame.left - tx) / scale;
        const top = (box.top - frame.top - ty) / scale;
        const picture = document.querySelector('.ss-stitch-canvas')!;
        const over = picture.compareDocumentPosition(image) & Node.DOCUMENT_POSITION_FOLLOWING;
        return { left, top, right: left + box.width / scale, bottom: top + box.height / scale, cells: image.naturalWidth, over: over !== 0 };
      });
      expect(placed.left).toBeLessThanOrEqual(-45);
      expect(placed.bottom).toBeGreaterThanOrEqual(45);
      // The layout places boxes on 1/64 px, so a millimetre span is exact only to that over the scale.
      expect(placed.right - placed.left).toBeCloseTo(placed.cells, 2);
      expect(placed.over).toBe(true);
    });

    it('goes when the panel closes', async () => {
      await page.evaluate(() => window.__canvasSample!.heat.getState().setPanelOpen(false));
      await page.locator('.ss-density-heat').waitFor({ state: 'detached' });
    });
  });
}
