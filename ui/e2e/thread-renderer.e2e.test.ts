// The thread look in the served page, once with WebGL2 (SwiftShader) and once
// with 3D switched off, read back pixel by pixel on small scenes: a dot for a
// stitch in place, each look at its scales, ranges, one upload per value, and
// the 2D painter agreeing with the WebGL2 renderer.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { DRAWING_MODES, hostContext, launchBrowser } from './browser';

type Backend = 'gl' | '2d';
/** x0, y0, x1, y1 (mm) and the thread colour. */
type Segment = [number, number, number, number, string];

interface Scene {
  readonly segments: readonly Segment[];
  readonly scale: number;
  readonly tx: number;
  readonly ty: number;
  readonly width: number;
  readonly height: number;
  readonly range?: { start: number; count: number };
}

interface Picture {
  readonly width: number;
  readonly height: number;
  /** RGBA, straight alpha. */
  readonly data: number[];
}

async function openHarness(browser: Browser): Promise<Page> {
  const context = await hostContext(browser);
  const page = await context.newPage();
  await page.goto(new URL('/preview-harness.html?sample=none', inject('hostUrl')).href);
  await page.waitForFunction(() => '__preview' in globalThis);
  return page;
}

function render(page: Page, backend: Backend, scene: Scene): Promise<Picture> {
  return page.evaluate(
    ({ backend, scene }) => {
      type Harness = typeof import('../testing/preview-harness/harness');
      const h = (globalThis as unknown as { __preview: Harness }).__preview;
      const n = scene.segments.length;
      const segs = new Float32Array(n * 4);
      const cols = new Float32Array(n * 3);
      const depth = new Float32Array(n);
      scene.segments.forEach(([x0, y0, x1, y1, hex], k) => {
        segs.set([x0, y0, x1, y1], k * 4);
        const v = parseInt(hex.slice(1), 16);
        cols.set([((v >> 16) & 255) / 255, ((v >> 8) & 255) / 255, (v & 255) / 255], k * 3);
        depth[k] = n === 1 ? 0.5 : k / (n - 1);
      });
      const buffers = { segs, cols, depth, count: n, ranges: new Map() };
      const out = document.createElement('canvas');
      out.width = scene.width;
      out.height = scene.height;
      const ctx = out.getContext('2d')!;
      if (backend === 'gl') {
        const canvas = document.createElement('canvas');
        const renderer = new h.ThreadRenderer(canvas);
        renderer.upload(buffers);
        renderer.draw(scene.scale, scene.tx, scene.ty, scene.width, scene.height, 1, scene.range);
        ctx.drawImage(canvas, 0, 0);
        renderer.dispose();
      } else {
        h.paintInstances(ctx, buffers, scene.scale, scene.tx, scene.ty, 1, scene.range);
      }
      return { width: out.width, height: out.height, data: Array.from(ctx.getImageData(0, 0, out.width, out.height).data) };
    },
    { backend, scene },
  );
}

const alphaAt = (p: Picture, x: number, y: number) => p.data[(y * p.width + x) * 4 + 3]!;
const rgbAt = (p: Picture, x: number, y: number) => p.data.slice((y * p.width + x) * 4, (y * p.width + x) * 4 + 3);

/** The box of the pixels more opaque than `threshold`. */
function extent(p: Picture, threshold: number): { w: number; h: number } {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (let y = 0; y < p.height; y += 1) {
    for (let x = 0; x < p.width; x += 1) {
      if (alphaAt(p, x, y) <= threshold) continue;
      minX = Math.min(minX, x);
      maxX = Math.max(maxX, x);
      minY = Math.min(minY, y);
      maxY = Math.max(maxY, y);
    }
  }
  return { w: maxX - minX + 1, h: maxY - minY + 1 };
}

/** The column through x: how many pixels are opaque, and the most opaque one. */
function column(p: Picture, x: number, threshold = 64): { covered: number; peak: number } {
  let covered = 0;
  let peak = 0;
  for (let y = 0; y < p.height; y += 1) {
    const a = alphaAt(p, x, y);
    if (a > threshold) covered += 1;
    peak = Math.max(peak, a);
  }
  return { covered, peak };
}

/** Spread of brightness along row y over [x0, x1), on opaque pixels. */
function brightnessSpread(p: Picture, y: number, x0: number, x1: number): number {
  const values: number[] = [];
  for (let x = x0; x < x1; x += 1) {
    if (alphaAt(p, x, y) < 200) continue;
    const [r, g, b] = rgbAt(p, x, y);
    values.push((r! + g! + b!) / 3);
  }
  return values.length === 0 ? 0 : Math.max(...values) - Math.min(...values);
}

const horizontal = (scale: number, width: number, height: number): Scene => ({
  segments: [[-3, 0, 3, 0, '#3070c0']],
  scale,
  tx: width / 2,
  ty: height / 2,
  width,
  height,
});

/** 120 short stitches, each alone in a 4 mm cell of a 12 × 10 grid. */
const GRID: Scene = {
  segments: Array.from({ length: 120 }, (_, k): Segment => {
    const x = (k % 12) * 4;
    const y = Math.floor(k / 12) * 4;
    return [x, y, x + 1.5, y, '#d04020'];
  }),
  scale: 5,
  tx: 10,
  ty: 10,
  width: 260,
  height: 220,
};

function litCells(p: Picture): number {
  let lit = 0;
  for (let k = 0; k < 120; k += 1) {
    const x = Math.round(10 + ((k % 12) * 4 + 0.75) * 5);
    const y = Math.round(10 + Math.floor(k / 12) * 4 * 5);
    if (alphaAt(p, x, y) > 64) lit += 1;
  }
  return lit;
}

for (const mode of DRAWING_MODES) {
  describe(`thread drawing with ${mode.name}`, () => {
    let browser: Browser;
    let page: Page;
    const backends: Backend[] = mode.args.length === 0 ? ['gl', '2d'] : ['2d'];

    beforeAll(async () => {
      browser = await launchBrowser(mode.args);
      page = await openHarness(browser);
    });

    afterAll(async () => {
      await browser?.close();
    });

    it('finds WebGL2 exactly when 3D is on, and refuses a renderer without it', async () => {
      const outcome = await page.evaluate(() => {
        const h = (globalThis as unknown as { __preview: typeof import('../testing/preview-harness/harness') }).__preview;
        try {
          new h.ThreadRenderer(document.createElement('canvas')).dispose();
          return { available: h.webgl2Available(), error: null };
        } catch (error) {
          return { available: h.webgl2Available(), error: (error as Error).message };
        }
      });
      expect(outcome).toEqual(mode.args.length === 0 ? { available: true, error: null } : { available: false, error: 'WebGL2 nicht verfügbar' });
    });

    it('draws a stitch in place as a round dot', async () => {
      for (const backend of backends) {
        // 20 px/mm: the 0.4 mm thread is 8 px wide; WebGL2 slims a stitch shorter than its width to half.
        const dot = await render(page, backend, { segments: [[0, 0, 0, 0, '#208040']], scale: 20, tx: 32, ty: 32, width: 64, height: 64 });
        const box = extent(dot, 100);
        expect(box.w, backend).toBeGreaterThanOrEqual(3);
        expect(box.w, backend).toBeLessThanOrEqual(11);
        expect(Math.abs(box.w - box.h), backend).toBeLessThanOrEqual(2);
      }
    });

    it('draws ranges of the instances, clamped to what there is', async () => {
      for (const backend of backends) {
        expect(litCells(await render(page, backend, GRID)), backend).toBe(120);
        expect(litCells(await render(page, backend, { ...GRID, range: { start: 100, count: 50 } })), backend).toBe(20);
        expect(litCells(await render(page, backend, { ...GRID, range: { start: 130, count: 5 } })), backend).toBe(0);
      }
    });

    if (backends.includes('gl')) {
      it('shows each WebGL2 look at its scale: hairline, twisted plies', async () => {
        // 2 px/mm: 0.8 px of thread, widened to 1.15 px at partial coverage.
        const hair = column(await render(page, 'gl', horizontal(2, 40, 20)), 20, 8);
        expect(hair.covered).toBeLessThanOrEqual(3);
        expect(hair.peak).toBeLessThan(230);
        // 50 px/mm: 20 px of thread, fully covered, the twist shading along it.
        const close = await render(page, 'gl', horizontal(50, 360, 60));
        const body = column(close, 180);
        expect(body.covered).toBeGreaterThanOrEqual(16);
        expect(body.covered).toBeLessThanOrEqual(26);
        expect(body.peak).toBe(255);
        // Where the lengthwise shading is flat (a quarter to a half along), only the twist changes the brightness.
        expect(brightnessSpread(close, 30, 200, 265)).toBeGreaterThan(30);
        // 4 px/mm: 1.6 px of thread, too thin for the plies to show.
        expect(brightnessSpread(await render(page, 'gl', horizontal(4, 60, 20)), 10, 32, 36)).toBeLessThan(15);
      });

      it('uploads the same buffers of a tab once and draws nothing after dropping them', async () => {
        const outcome = await page.evaluate(() => {
          const h = (globalThis as unknown as { __preview: typeof import('../testing/preview-harness/harness') }).__preview;
          const renderer = new h.ThreadRenderer(document.createElement('canvas'));
          const a = h.runInstanceBuffers([[{ x: 0, y: 0 }, { x: 1, y: 0 }]], '#ff0000');
          renderer.upload(a, 'tab-1');
          renderer.upload(a, 'tab-1');
          const once = renderer.uploads;
          renderer.upload(h.runInstanceBuffers([[{ x: 0, y: 0 }, { x: 2, y: 0 }]], '#ff0000'), 'tab-1');
          const again = renderer.uploads;
          renderer.drop('tab-1');
          renderer.dispose();
          return { once, again };
        });
        expect(outcome).toEqual({ once: 1, again: 2 });
      });

      it('agrees with the 2D painter within the tolerance, in the palette colours', async () => {
        const scene: Scene = {
          segments: [
            [-8, -4, 8, -4, '#c02020'],
            [8, -4, 8, 0, '#c02020'],
            [8, 0, -8, 0, '#c02020'],
            [-8, 3, 0, 6, '#2050c0'],
            [0, 6, 8, 3, '#2050c0'],
          ],
          scale: 8,
          tx: 80,
          ty: 50,
          width: 160,
          height: 100,
        };
        const gl = await render(page, 'gl', scene);
        const flat = await render(page, '2d', scene);
        let both = 0;
        let either = 0;
        const diff = [0, 0, 0];
        for (let y = 0; y < scene.height; y += 1) {
          for (let x = 0; x < scene.width; x += 1) {
            const a = alphaAt(gl, x, y) > 128;
            const b = alphaAt(flat, x, y) > 128;
            if (a || b) either += 1;
            if (!(a && b)) continue;
            both += 1;
            const p = rgbAt(gl, x, y);
            const q = rgbAt(flat, x, y);
            for (let c = 0; c < 3; c += 1) diff[c] = diff[c]! + Math.abs(p[c]! - q[c]!);
          }
        }
        expect(both / either).toBeGreaterThan(0.6);
        for (const d of diff) expect(d / both).toBeLessThan(45);
        // The red run reads red, the blue run blue, in both.
        for (const picture of [gl, flat]) {
          const [r, g, b] = rgbAt(picture, 80, 50 - 4 * 8);
          expect(r!).toBeGreaterThan(g! + 60);
          expect(r!).toBeGreaterThan(b! + 60);
          const [r2, , b2] = rgbAt(picture, 80, 50 + 6 * 8 - 1);
          expect(b2!).toBeGreaterThan(r2! + 60);
        }
      });
    }

    it('shows each 2D look at its scale: flat lines, capsules with shadow, highlights', async () => {
      // The centre line on a pixel row: the shadow shows as more cover below the line than above it.
      const lean = (p: Picture) => alphaAt(p, 30, 16) + alphaAt(p, 30, 17) - alphaAt(p, 30, 14) - alphaAt(p, 30, 13);
      const flat = await render(page, '2d', { ...horizontal(3, 60, 31), ty: 15.5 });
      const capsules = await render(page, '2d', { ...horizontal(5, 60, 31), ty: 15.5 });
      expect(lean(flat)).toBe(0);
      expect(lean(capsules)).toBeGreaterThan(10);
      // 12 px/mm: highlights lighter than the thread colour.
      const full = await render(page, '2d', horizontal(12, 100, 30));
      let lightest = 0;
      for (let x = 20; x < 80; x += 1) lightest = Math.max(lightest, rgbAt(full, x, 14)[2]!);
      // The thread's blue channel is 0xc0; the highlights mix it towards white.
      expect(lightest).toBeGreaterThan(0xc0 + 10);
    });
  });
}
