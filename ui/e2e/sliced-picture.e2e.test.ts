// The stitch picture drawn in slices across frames against the same picture
// drawn at once, pixel by pixel in the served page: the 2D painter's groups
// of whole runs against one pass of the painter, and WebGL2's bands of rows
// against one draw of the whole picture.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { DRAWING_MODES, hostContext, launchBrowser } from './browser';

async function openHarness(browser: Browser): Promise<Page> {
  const context = await hostContext(browser);
  const page = await context.newPage();
  await page.goto(new URL('/preview-harness.html?sample=none', inject('hostUrl')).href);
  await page.waitForFunction(() => '__preview' in globalThis);
  return page;
}

interface Outcome {
  readonly slices: number;
  readonly lit: number;
  readonly differing: number;
}

/**
 * A fill-like zigzag of 5,000 stitches in three colours, with stitches in
 * place among them, over 700 × 500 px at `scale`: drawn at once and sliced
 * (one step per frame), counting the pixels that differ.
 */
function compare(page: Page, backend: 'gl' | '2d', scale: number): Promise<Outcome> {
  return page.evaluate(
    async ({ backend, scale }) => {
      type Harness = typeof import('../testing/preview-harness/harness');
      const h = (globalThis as unknown as { __preview: Harness }).__preview;
      const n = 5000;
      const segs = new Float32Array(n * 4);
      const cols = new Float32Array(n * 3);
      const depth = new Float32Array(n);
      const colours = [[0.8, 0.2, 0.1], [0.1, 0.5, 0.8], [0.9, 0.8, 0.2]];
      for (let k = 0; k < n; k += 1) {
        const row = Math.floor(k / 50);
        const x = (k % 50) * 1.3 + (row % 2) * 0.6;
        const y = row * 0.45;
        const inPlace = k % 97 === 0;
        segs.set([x, y, inPlace ? x : x + 1.3, inPlace ? y : y + 0.45], k * 4);
        cols.set(colours[Math.floor(k / 1700)]!, k * 3);
        depth[k] = k / (n - 1);
      }
      const buffers = { segs, cols, depth, count: n, ranges: new Map([['zigzag', { start: 0, count: n }]]) };
      const view = { viewport: { scale, tx: 12, ty: 10 }, width: 700, height: 500 };
      const canvasOf = () => {
        const c = document.createElement('canvas');
        c.width = view.width;
        c.height = view.height;
        return c;
      };
      const glCanvas = document.createElement('canvas');
      const renderer = backend === 'gl' ? new h.ThreadRenderer(glCanvas) : null;
      const whole = canvasOf().getContext('2d')!;
      if (renderer) {
        renderer.upload(buffers, 'sliced-test');
        renderer.draw(scale, view.viewport.tx, view.viewport.ty, view.width, view.height, 1);
        whole.drawImage(glCanvas, 0, 0);
      } else {
        h.paintInstances(whole, buffers, scale, view.viewport.tx, view.viewport.ty, 1);
      }
      const sliced = canvasOf().getContext('2d')!;
      const target = renderer && { canvas: glCanvas, renderer, tab: 'sliced-test', lost: () => {} };
      const project = { objects: [], palette: [] } as never;
      const steps = h.pictureSteps(sliced, { buffers, order: ['zigzag'] }, { ...view, project, colours: new Map() }, 1, target);
      const job = await new Promise<InstanceType<Harness['SlicedJob']>>((resolve) => {
        const j: InstanceType<Harness['SlicedJob']> = new h.SlicedJob(steps, () => resolve(j), 0).start();
      });
      renderer?.dispose();
      const a = whole.getImageData(0, 0, view.width, view.height).data;
      const b = sliced.getImageData(0, 0, view.width, view.height).data;
      let differing = 0;
      let lit = 0;
      for (let i = 0; i < a.length; i += 4) {
        if (a[i + 3]! > 0) lit += 1;
        if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] || a[i + 3] !== b[i + 3]) differing += 1;
      }
      return { slices: job.slices, lit, differing };
    },
    { backend, scale },
  );
}

for (const mode of DRAWING_MODES) {
  describe(`the stitch picture drawn in slices with ${mode.name}`, () => {
    let browser: Browser;
    let page: Page;
    const backends = mode.args.length === 0 ? (['gl', '2d'] as const) : (['2d'] as const);

    beforeAll(async () => {
      browser = await launchBrowser(mode.args);
      page = await openHarness(browser);
    });

    afterAll(async () => {
      await browser?.close();
    });

    // Each of the 2D painter's looks, and WebGL2 from hairlines to twisted plies.
    const scales = [3, 6, 11];
    it.each(backends.flatMap((backend) => scales.map((scale) => [backend, scale] as const)))('%s at %d px/mm equals the picture drawn at once', async (backend, scale) => {
      const outcome = await compare(page, backend, scale);
      expect(outcome.slices).toBeGreaterThan(3);
      expect(outcome.lit).toBeGreaterThan(10_000);
      expect(outcome.differing).toBe(0);
    });
  });
}
