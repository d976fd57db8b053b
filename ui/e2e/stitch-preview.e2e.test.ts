// The sample design (running and fill objects, one fill deliberately dense)
// compiled by the page's core and shown in the stitch preview of the harness
// page: its statistics, playback at 16x, stepping, and density heat over the
// dense fill. Run with WebGL2 and with 3D off; the preview draws in 2D either way.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { DRAWING_MODES, hostContext, launchBrowser } from './browser';

interface SampleHandle {
  plan: { stitches: unknown[]; stats: { stitchCount: number } };
  preview: { worldToScreen(x: number, y: number): { x: number; y: number } };
  state(): { position: number; playing: boolean };
  play(speed: number): void;
  stepBy(by: -1 | 1): void;
  seek(position: number): void;
  setHeat(on: boolean): void;
  idle(): Promise<{ position: number }>;
}

// Functions passed to evaluate run in the page, where beforeAll defines the same `sample`.
const sample = () => (globalThis as unknown as { __previewSample: SampleHandle }).__previewSample;

/** The preview canvas's pixel at a design point, RGBA. */
function pixelAt(page: Page, x: number, y: number): Promise<number[]> {
  return page.evaluate(
    ([x, y]) => {
      const view = (globalThis as unknown as { __previewSample: SampleHandle }).__previewSample;
      const canvas = document.querySelector('canvas.ps-canvas') as HTMLCanvasElement;
      const q = view.preview.worldToScreen(x!, y!);
      const r = devicePixelRatio || 1;
      return Array.from(canvas.getContext('2d')!.getImageData(Math.round(q.x * r), Math.round(q.y * r), 1, 1).data);
    },
    [x, y],
  );
}

for (const mode of DRAWING_MODES) {
  describe(`the stitch preview of the sample design with ${mode.name}`, () => {
    let browser: Browser;
    let page: Page;

    beforeAll(async () => {
      browser = await launchBrowser(mode.args);
      const context = await hostContext(browser);
      page = await context.newPage();
      await page.goto(new URL('/preview-harness.html?lang=en', inject('hostUrl')).href);
      await page.waitForFunction(() => document.documentElement.dataset.previewSample !== undefined, null, { timeout: 60_000 });
      expect(await page.evaluate(() => document.documentElement.dataset.previewSampleError ?? null)).toBeNull();
      await page.evaluate('globalThis.sample = () => globalThis.__previewSample');
    });

    afterAll(async () => {
      await browser?.close();
    });

    it('shows the whole plan in its palette colours with its statistics', async () => {
      const facts = await page.evaluate(() => ({
        n: sample().plan.stitches.length,
        stitches: sample().plan.stats.stitchCount,
        position: sample().state().position,
        stats: Array.from(document.querySelectorAll('.ps-stats dd'), (dd) => dd.textContent),
        colors: Array.from(document.querySelectorAll('.ps-color-name'), (n) => n.textContent),
        counter: document.querySelector('.ps-counter')!.textContent,
      }));
      expect(facts.position).toBe(facts.n);
      expect(facts.stats[0]).toBe(facts.stitches.toLocaleString('en-US'));
      expect(facts.colors).toEqual(['Poppy', 'Cornflower', 'Leaf', 'Gold']);
      expect(facts.counter).toBe(`Stitch ${facts.n.toLocaleString('en-US')} of ${facts.n.toLocaleString('en-US')}`);
      // The dense patch (18…38, −30…−10 mm) in its cornflower blue.
      const [r, g, b] = await pixelAt(page, 28, -20);
      expect(b!).toBeGreaterThan(r! + 60);
      expect(b!).toBeGreaterThan(g! + 30);
    });

    it('plays at 16x to the end and steps by single stitches', async () => {
      await page.evaluate(() => sample().seek(0));
      await page.evaluate(() => sample().play(16));
      const during = await page.evaluate(async () => {
        await new Promise((resolve) => setTimeout(resolve, 300));
        return sample().state();
      });
      expect(during.playing).toBe(true);
      expect(during.position).toBeGreaterThan(0);
      const end = await page.evaluate(() => sample().idle());
      const n = await page.evaluate(() => sample().plan.stitches.length);
      expect(end.position).toBe(n);
      const stepped = await page.evaluate(() => {
        sample().seek(1000);
        sample().stepBy(1);
        const forward = sample().state().position;
        sample().stepBy(-1);
        sample().stepBy(-1);
        return { forward, back: sample().state().position, counter: document.querySelector('.ps-counter')!.textContent };
      });
      expect(stepped.forward).toBe(1001);
      expect(stepped.back).toBe(999);
      expect(stepped.counter).toBe(`Stitch 999 of ${n.toLocaleString('en-US')}`);
    });

    it('lays density heat over the dense fill', async () => {
      await page.evaluate(() => sample().seek(sample().plan.stitches.length));
      const before = await pixelAt(page, 28, -20);
      await page.evaluate(() => sample().setHeat(true));
      const after = await pixelAt(page, 28, -20);
      // Far above the normal density: the heat tints the blue patch towards red.
      expect(after[0]!).toBeGreaterThan(before[0]! + 40);
      await page.evaluate(() => sample().setHeat(false));
      expect(await pixelAt(page, 28, -20)).toEqual(before);
    });
  });
}
