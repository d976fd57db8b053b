// The stitch picture under the editor canvas in the served page, once with
// WebGL2 and once with 3D switched off: with the stitch view on the objects'
// shapes give way to their threads, an appliqué's textured fabric is laid
// opaque, switching the view off brings the shapes back, and the problem
// ping keeps its size on screen.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DRAWING_MODES, launchBrowser } from './browser';
import { openCanvasSample } from './canvas-sample-page';

/** The picture canvas's pixel at a design point: its alpha and colour. */
function pixelAt(page: Page, x: number, y: number) {
  return page.evaluate(
    ({ x, y }) => {
      const canvas = document.querySelector<HTMLCanvasElement>('.ss-stitch-canvas')!;
      const { viewport } = window.__canvasSample!.view.getState();
      const ratio = canvas.width / canvas.clientWidth;
      const px = Math.round((x * viewport.scale + viewport.tx) * ratio);
      const py = Math.round((y * viewport.scale + viewport.ty) * ratio);
      const [r, g, b, a] = canvas.getContext('2d')!.getImageData(px, py, 1, 1).data;
      return { r: r!, g: g!, b: b!, a: a! };
    },
    { x, y },
  );
}

const litPixels = (page: Page) =>
  page.evaluate(() => {
    const canvas = document.querySelector<HTMLCanvasElement>('.ss-stitch-canvas')!;
    const data = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
    let lit = 0;
    for (let i = 3; i < data.length; i += 4) if (data[i]! > 0) lit += 1;
    return lit;
  });

// A selected object keeps its outline over the stitches; only the shapes' bodies count.
const shapeCount = (page: Page) => page.locator('.ss-objects path:not(.ov-selected)').count();

for (const mode of DRAWING_MODES) {
  describe(`the stitch picture with ${mode.name}`, () => {
    let browser: Browser;
    let page: Page;

    beforeAll(async () => {
      browser = await launchBrowser(mode.args);
      page = await openCanvasSample(browser, mode.args.length === 0 ? 'webgl' : undefined);
      await page.waitForFunction(() => !!document.querySelector('.ss-stitch-canvas[data-renderer]'));
    });

    afterAll(async () => {
      await browser?.close();
    });

    it('draws the threads in place of the shapes, and names what it drew', async () => {
      const renderer = await page.locator('.ss-stitch-canvas').getAttribute('data-renderer');
      expect(renderer).toBe(mode.args.length === 0 ? 'webgl' : '2d');
      expect(await shapeCount(page)).toBe(0);
      expect(await litPixels(page)).toBeGreaterThan(2000);
      const drawn = await page.evaluate(() => window.__canvasSample!.view.getState().stitchPictureIds.split('\n').sort());
      expect(drawn).toEqual(['fill', 'line', 'satin']);
    });

    it('lays a textured appliqué fabric opaque, and tints a fill under its stitches', async () => {
      await page.evaluate(() => {
        const { core, editor, recompile } = window.__canvasSample!;
        const a = (x: number, y: number) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
        const params = { ...core.defaultStitchParams('applique'), fabric: 'teddy', fabricHex: '#3a7bd5' };
        const patch = {
          id: 'patch', name: 'Patch', colorId: editor.getState().project.palette[0]!.id, visible: true, locked: false,
          path: { subpaths: [{ closed: true, anchors: [a(25, -45), a(45, -45), a(45, -25), a(25, -25)] }] }, params,
        };
        editor.getState().addObjects([patch as never]);
        recompile();
      });
      await page.waitForFunction(() => window.__canvasSample!.view.getState().stitchPictureIds.includes('patch'));
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const fabric = await pixelAt(page, 35, -35);
      expect(fabric.a).toBe(255);
      expect(fabric.b).toBeGreaterThan(fabric.r);
    });

    it('brings the shapes back when the stitch view is switched off', async () => {
      await page.evaluate(() => window.__canvasSample!.view.getState().setStitchView(false));
      await page.locator('.ss-stitch-canvas').waitFor({ state: 'detached' });
      expect(await shapeCount(page)).toBeGreaterThanOrEqual(4);
      expect(await page.evaluate(() => window.__canvasSample!.view.getState().stitchPictureIds)).toBe('');
      await page.evaluate(() => window.__canvasSample!.view.getState().setStitchView(true));
      await page.locator('.ss-stitch-canvas[data-renderer]').waitFor();
      expect(await shapeCount(page)).toBe(0);
    });

    it('pings a design point at the same size on screen at any zoom', async () => {
      const radii = await page.evaluate(async () => {
        const { heat, view } = window.__canvasSample!;
        const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        const onScreen = () => {
          const ring = document.querySelector('.ss-problem-ping-pulse');
          return ring ? Number(ring.getAttribute('r')) * view.getState().viewport.scale : null;
        };
        heat.getState().flashAt({ x: 5, y: 5 });
        await frame();
        const first = onScreen();
        view.getState().setViewport({ ...view.getState().viewport, scale: view.getState().viewport.scale * 2 });
        await frame();
        const zoomed = onScreen();
        heat.getState().setPanelOpen(false);
        await frame();
        return { first, zoomed, cleared: onScreen() };
      });
      expect(radii.first).toBeCloseTo(18, 6);
      expect(radii.zoomed).toBeCloseTo(18, 6);
      expect(radii.cleared).toBeNull();
    });
  });
}
