// Drawing the canvas's stitch picture of a 300-object design (100 fills,
// 100 running lines, 100 satin lines over 90 × 90 mm, with ten teddy
// appliqués among them) in Debian's chromium with WebGL2 and with 3D off:
// the time of one picture while panning, over 40 frames, of the first frame
// after a zoom step and of the picture drawn anew once the view rests; and
// from the commit to the finished picture, its total time and the page's
// longest task meanwhile (the WebGL2 painter forced, as the page would
// otherwise choose the 2D painter on SwiftShader).
import { it } from 'vitest';
import { inject } from 'vitest';
import { DRAWING_MODES, hostContext, launchBrowser } from '../e2e/browser';

const FRAMES = 40;

for (const mode of DRAWING_MODES) {
  it(`stitch picture of 300 objects with ${mode.name}`, async () => {
    const browser = await launchBrowser(mode.args);
    const context = await hostContext(browser);
    await context.addInitScript((painter) => {
      if (painter) localStorage.setItem('hemforge.stitchPainter', painter);
      const tasks: { start: number; duration: number }[] = [];
      (window as unknown as { __longTasks: typeof tasks }).__longTasks = tasks;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) tasks.push({ start: e.startTime, duration: e.duration });
      }).observe({ type: 'longtask', buffered: true });
    }, mode.args.length === 0 ? 'webgl' : null);
    const page = await context.newPage();
    page.on('pageerror', (e) => console.log('pageerror:', e.message));
    page.on('console', (m) => m.type() === 'error' && console.log('console:', m.text().slice(0, 300)));
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.goto(new URL('/preview-harness.html?sample=canvas', inject('hostUrl')).href);
    await page.waitForFunction(() => document.documentElement.dataset.canvasSample === 'ready', undefined, { timeout: 60_000 });
    await page.locator('.ss-stitch-canvas[data-renderer]').waitFor();
    const figures = await page.evaluate(async (frames) => {
      const { core, editor, view, recompile } = (window as unknown as { __canvasSample: typeof import('../testing/preview-harness/canvas-sample') extends { mountCanvasSample: (...a: never[]) => Promise<infer S> } ? S : never }).__canvasSample;
      const a = (x: number, y: number) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
      const modes = ['fill', 'running', 'satin'] as const;
      const project = editor.getState().project;
      const objects = Array.from({ length: 300 }, (_, i) => {
        const x = -45 + (i % 20) * 4.5;
        const y = -45 + Math.floor(i / 20) * 6;
        const mode = i % 30 === 0 ? 'applique' : modes[i % 3]!;
        const closed = mode === 'fill' || mode === 'applique';
        const anchors = closed ? [a(x, y), a(x + 3.5, y), a(x + 3.5, y + 4.5), a(x, y + 4.5)] : [a(x, y), a(x + 2, y + 4), a(x + 3.5, y + 1)];
        const params = mode === 'applique' ? { ...core.defaultStitchParams('applique'), fabric: 'teddy' } : core.defaultStitchParams(mode);
        return { id: `o${i}`, name: `o${i}`, path: { subpaths: [{ closed, anchors }] }, colorId: project.palette[i % project.palette.length]!.id, params, visible: true, locked: false };
      });
      const tasks = (window as unknown as { __longTasks: { start: number; duration: number }[] }).__longTasks;
      const longest = (from: number, to = performance.now()) => Math.max(0, ...tasks.filter((t) => t.start >= from && t.start < to).map((t) => t.duration));
      const canvas = document.querySelector<HTMLCanvasElement>('.ss-stitch-canvas')!;
      const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
      const finished = async () => {
        while (canvas.dataset.drawing !== undefined || view.getState().stitchPictureIds.split('\n').length < 300) await frame();
      };
      const t0 = performance.now();
      editor.getState().commit({ ...project, objects: objects as never }, []);
      recompile();
      const compileMs = performance.now() - t0;
      await finished();
      const t1 = performance.now();
      const commitToPictureMs = (t1 - t0).toFixed(0);
      const commitLongestTaskMs = longest(t0, t1).toFixed(0);
      await frame();
      await frame();
      const draws: number[] = [];
      for (let k = 0; k < frames; k += 1) {
        const v = view.getState().viewport;
        view.getState().setViewport({ ...v, tx: v.tx + (k % 2 === 0 ? 3 : -3) });
        await frame();
        await frame();
        draws.push(Number(canvas.dataset.drawMs));
      }
      // A zoom step shows the kept tile scaled; once the view rests the tile is drawn anew.
      const v = view.getState().viewport;
      view.getState().setViewport({ ...v, scale: v.scale * 1.01 });
      await frame();
      await frame();
      const zoomMs = Number(canvas.dataset.drawMs);
      const t2 = performance.now();
      await new Promise((resolve) => setTimeout(resolve, 400));
      await frame();
      await finished();
      const redrawMs = Number(canvas.dataset.drawMs);
      const redrawLongestTaskMs = longest(t2).toFixed(0);
      draws.sort((p, q) => p - q);
      return {
        renderer: canvas.dataset.renderer,
        objects: view.getState().stitchPictureIds.split('\n').length,
        compileMs: compileMs.toFixed(1),
        drawMedianMs: draws[Math.floor(draws.length / 2)],
        drawP95Ms: draws[Math.floor(draws.length * 0.95)],
        drawMaxMs: draws[draws.length - 1],
        zoomMs,
        redrawMs,
        commitToPictureMs,
        commitLongestTaskMs,
        redrawLongestTaskMs,
        pictureMs: canvas.dataset.pictureMs,
        sliceMaxMs: canvas.dataset.sliceMaxMs,
        slices: canvas.dataset.slices,
      };
    }, FRAMES);
    console.log(`stitch picture (${mode.name}):`, JSON.stringify(figures));
    await browser.close();
  });
}
