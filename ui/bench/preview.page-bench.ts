// Frames per second while panning a 100,000-stitch design, with the WebGL2
// thread renderer and with the 2D painter (a full repaint per frame, and the
// tiled fallback's composite of a rendered tile), and the time from a
// commit to the updated picture of the sample design (compile on the page
// and the preview's drawing; the compile driver adds its 300 ms wait).
import { it } from 'vitest';
import { inject } from 'vitest';
import { DRAWING_MODES, hostContext, launchBrowser } from '../e2e/browser';

const FRAMES = 120;
const ONLY = process.env.TSR_PREVIEW_BENCH_MODE;

for (const mode of DRAWING_MODES.filter((m) => !ONLY || m.name === ONLY)) {
  it(`preview figures with ${mode.name}`, async () => {
    const browser = await launchBrowser(mode.args);
    const page = await (await hostContext(browser)).newPage();
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.goto(new URL('/preview-harness.html?lang=en', inject('hostUrl')).href);
    await page.waitForFunction(() => document.documentElement.dataset.previewSample !== undefined, null, { timeout: 60_000 });
    const figures = await page.evaluate(async (frames) => {
      type Harness = typeof import('../testing/preview-harness/harness');
      const h = (globalThis as unknown as { __preview: Harness }).__preview;
      // 100,000 stitches: rows 0.4 mm apart of 2.5 mm stitches over 250 × 160 mm, in four colours.
      const runs: { x: number; y: number }[][] = [[], [], [], []];
      let n = 0;
      for (let row = 0; n < 100_000; row += 1) {
        const y = -80 + (row % 400) * 0.4;
        for (let k = 0; k < 100 && n < 100_000; k += 1, n += 1) runs[row % 4]!.push({ x: -125 + (row % 2 ? 100 - k : k) * 2.5, y });
      }
      const colours = ['#d2342c', '#2f62c9', '#2e9e4f', '#e0a526'];
      const parts = runs.map((run, i) => h.runInstanceBuffers([run], colours[i]!));
      const count = parts.reduce((s, p) => s + p.count, 0);
      const segs = new Float32Array(count * 4);
      const cols = new Float32Array(count * 3);
      const depth = new Float32Array(count);
      let at = 0;
      for (const p of parts) {
        segs.set(p.segs, at * 4);
        cols.set(p.cols, at * 3);
        depth.set(p.depth.map((d) => (at + d * p.count) / count), at);
        at += p.count;
      }
      const buffers = { segs, cols, depth, count, ranges: new Map() };
      const W = 1100;
      const H = 860;
      const visible = document.createElement('canvas');
      visible.width = W;
      visible.height = H;
      document.body.append(visible);
      const ctx = visible.getContext('2d')!;
      const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
      const measure = async (draw: (k: number) => void, count = frames) => {
        await frame();
        const start = performance.now();
        for (let k = 0; k < count; k += 1) {
          draw(k);
          await frame();
        }
        return count / ((performance.now() - start) / 1000);
      };
      const scale = 4;
      const out: Record<string, number | string> = { segments: count };
      if (h.webgl2Available()) {
        const glCanvas = document.createElement('canvas');
        const renderer = new h.ThreadRenderer(glCanvas);
        renderer.upload(buffers, 'bench');
        out.webgl = await measure((k) => {
          renderer.draw(scale, W / 2 + k * 3, H / 2, W, H, 1);
          ctx.clearRect(0, 0, W, H);
          ctx.drawImage(glCanvas, 0, 0);
          // SwiftShader rasterises on the processor: a few frames tell its rate.
        }, 6);
        renderer.dispose();
      }
      out.repaint2d = await measure((k) => {
        ctx.clearRect(0, 0, W, H);
        h.paintInstances(ctx, buffers, scale, W / 2 + k * 3, H / 2, 1);
      });
      // The tiled fallback renders a tile with 0.6 of the view around it once and composites it while panning.
      const tile = document.createElement('canvas');
      tile.width = Math.min(4096, Math.round(W * 2.2));
      tile.height = Math.min(4096, Math.round(H * 2.2));
      const tctx = tile.getContext('2d')!;
      const t0 = performance.now();
      h.paintInstances(tctx, buffers, scale, tile.width / 2, tile.height / 2, 1);
      out.tileRenderMs = Math.round(performance.now() - t0);
      out.tile2d = await measure((k) => {
        ctx.clearRect(0, 0, W, H);
        ctx.drawImage(tile, -(tile.width - W) / 2 + k * 3, -(tile.height - H) / 2);
      });
      // Commit to picture: compile the sample design on the page and draw it whole.
      const sample = (globalThis as unknown as { __previewSample: { project: unknown; preview: { setPlan(...a: unknown[]): void } } }).__previewSample;
      const { loadCore } = h;
      const core = await loadCore();
      const times: number[] = [];
      for (let k = 0; k < 7; k += 1) {
        const project = structuredClone(sample.project) as { designName: string };
        project.designName = `bench ${k}`;
        const s = performance.now();
        const plan = core.compileProjectPlan(project as never, { tieStitches: true });
        sample.preview.setPlan(plan, null, false, plan.stitches.length, true);
        times.push(performance.now() - s);
      }
      times.sort((a, b) => a - b);
      out.commitToPictureMs = Math.round(times[3]! * 10) / 10;
      return out;
    }, FRAMES);
    console.log(JSON.stringify({ mode: mode.name, ...figures }));
    await browser.close();
  });
}
