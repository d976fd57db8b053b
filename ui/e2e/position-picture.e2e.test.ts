// The stitch picture with position compensation on, in the served page,
// once with WebGL2 and once with 3D switched off: the whole compensated plan
// is drawn as one layer in place of the per-object picture, and the
// comparison overlay shows the outlines dashed in violet with an arrow per
// moved object.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DRAWING_MODES, launchBrowser } from './browser';
import { openCanvasSample } from './canvas-sample-page';

/** Pixels of a canvas with any alpha, and those near a colour (each channel within `tolerance`). */
const countPixels = (page: Page, selector: string, near?: { r: number; g: number; b: number }, tolerance = 40) =>
  page.evaluate(
    ({ selector, near, tolerance }) => {
      const canvas = document.querySelector<HTMLCanvasElement>(selector);
      if (!canvas) return { lit: 0, near: 0 };
      const data = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
      let lit = 0;
      let close = 0;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i + 3]! === 0) continue;
        lit += 1;
        if (near && Math.abs(data[i]! - near.r) <= tolerance && Math.abs(data[i + 1]! - near.g) <= tolerance && Math.abs(data[i + 2]! - near.b) <= tolerance) close += 1;
      }
      return { lit, near: close };
    },
    { selector, near, tolerance },
  );

for (const mode of DRAWING_MODES) {
  describe(`the compensated picture with ${mode.name}`, () => {
    let browser: Browser;
    let page: Page;

    beforeAll(async () => {
      browser = await launchBrowser(mode.args);
      page = await openCanvasSample(browser);
      await page.waitForFunction(() => !!document.querySelector('.ss-stitch-canvas[data-renderer]'));
      await page.evaluate(() => {
        const { editor } = window.__canvasSample!;
        const project = editor.getState().project;
        editor.getState().commit({ ...project, positionCompensation: { enabled: true, modelVersion: 1, strengthPct: 8, rangeMm: 40, maxShiftMm: 3 } });
      });
      await page.waitForFunction(() => document.querySelector('.ss-stitch-canvas')?.getAttribute('data-renderer') !== 'pending', undefined, { timeout: 60_000 });
    });

    afterAll(async () => {
      await browser?.close();
    });

    it('draws the whole compensated plan as one layer, and names what it drew', async () => {
      const canvas = page.locator('.ss-stitch-canvas');
      expect(await canvas.count()).toBe(1);
      expect(await canvas.getAttribute('data-renderer')).toBe(mode.args.length === 0 ? 'webgl' : '2d');
      expect((await countPixels(page, '.ss-stitch-canvas')).lit).toBeGreaterThan(2000);
      const drawn = await page.evaluate(() => window.__canvasSample!.view.getState().stitchPictureIds.split('\n').sort());
      expect(drawn).toEqual(['fill', 'line', 'satin']);
    });

    it('compares the outlines and the shifts while the comparison is on, and only then', async () => {
      expect(await page.locator('.position-comparison').count()).toBe(0);
      await page.evaluate(() => window.__canvasSample!.comparison.getState().set(true));
      await page.locator('.position-comparison').waitFor();
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const violet = await countPixels(page, '.position-comparison', { r: 0xaf, g: 0x55, b: 0xd6 });
      expect(violet.near).toBeGreaterThan(200);
      await page.evaluate(() => window.__canvasSample!.comparison.getState().set(false));
      await page.locator('.position-comparison').waitFor({ state: 'detached' });
    });

    it('goes back to the per-object picture when compensation is switched off', async () => {
      await page.evaluate(() => {
        const { editor, recompile } = window.__canvasSample!;
        const project = editor.getState().project;
        editor.getState().commit({ ...project, positionCompensation: { ...project.positionCompensation!, enabled: false } });
        recompile();
      });
      await page.waitForFunction(() => ['webgl', '2d'].includes(document.querySelector('.ss-stitch-canvas')?.getAttribute('data-renderer') ?? ''));
      expect((await countPixels(page, '.ss-stitch-canvas')).lit).toBeGreaterThan(2000);
    });
  });
}
