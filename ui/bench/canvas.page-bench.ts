// Pointer handling on the editor canvas with a 300-object design: the work
// of one pointer move (from the frame that takes it to the committed
// drawing) while hovering, while dragging a frame handle of all 300
// objects, while moving all 300 with the select tool, while dragging one
// anchor with the node tool (node snapping on, so every frame asks the snap
// index of the 299 others) and while dragging the grip of a parametric
// shape beside the 300, the frame interval meanwhile, and the browser's hit
// test of a point over the drawing.
import { it } from 'vitest';
import { commitReferenceDesign, openBenchPage } from './bench-page';

const MOVES = 120;

it('canvas pointer figures with 300 objects', async () => {
  const { browser, page } = await openBenchPage();
  await commitReferenceDesign(page, { grouped: false, selectAll: true });
  const profile = process.env.TSR_BENCH_PROFILE ? await page.context().newCDPSession(page) : null;
  await profile?.send('Profiler.enable');
  // The page starts and stops the profiler around the phase named in TSR_BENCH_PROFILE.
  await page.exposeFunction('benchProfile', async (phase: string, on: boolean) => {
    if (!profile || phase !== process.env.TSR_BENCH_PROFILE) return;
    if (on) await profile.send('Profiler.start');
    else printHotFunctions((await profile.send('Profiler.stop')).profile);
  });
  const figures = await page.evaluate(async (moves) => {
    const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
    const host = document.querySelector<HTMLElement>('.ss-canvas-wrap')!;
    const rect = host.getBoundingClientRect();
    const pointer = (type: string, x: number, y: number, buttons: number, target: Element = host) =>
      target.dispatchEvent(new PointerEvent(type, { clientX: x, clientY: y, pointerId: 1, button: 0, buttons, bubbles: true }));
    const move = (x: number, y: number, buttons: number) => pointer('pointermove', x, y, buttons);
    const centreOf = (selector: string) => {
      const element = document.querySelector(selector);
      if (!element) throw new Error(`nothing drawn for ${selector}`);
      const box = element.getBoundingClientRect();
      return { element, x: box.x + box.width / 2, y: box.y + box.height / 2 };
    };

    const bench = window as unknown as { benchProfile(phase: string, on: boolean): Promise<void> };
    async function measure(phase: string, step: (k: number) => void, committed: () => Promise<void>) {
      await bench.benchProfile(phase, true);
      const handled: number[] = [];
      const work: number[] = [];
      const intervals: number[] = [];
      let last = await frame();
      for (let k = 0; k < moves; k++) {
        let start = 0;
        let done = 0;
        requestAnimationFrame(() => (start = performance.now()));
        step(k);
        // Runs after the move's handler and React's commit, before the frame's style, layout and paint.
        requestAnimationFrame(() => (done = performance.now()));
        await committed();
        handled.push(done - start);
        work.push(performance.now() - start);
        const now = await frame();
        intervals.push(now - last);
        last = now;
      }
      await bench.benchProfile(phase, false);
      const mean = (v: number[]) => v.reduce((s, x) => s + x, 0) / v.length;
      const figures = (v: number[]) => {
        const sorted = [...v].sort((p, q) => p - q);
        return { meanMs: mean(sorted), p95Ms: sorted[Math.floor(sorted.length * 0.95)]!, maxMs: sorted[sorted.length - 1]! };
      };
      return { handled: figures(handled), frame: figures(work), frameMeanMs: mean(intervals), frameMaxMs: Math.max(...intervals) };
    }
    // A compile that finishes during a phase draws the whole stitch picture
    // anew in one frame; the phases start once the picture shows every object.
    const { documents, view } = window.__tsrPage!;
    async function pictureSettled(drawn: () => boolean) {
      for (let waited = 0; waited < 3600 && !drawn(); waited++) await frame();
    }
    const pictured = () => view.getState().stitchPictureIds;
    await pictureSettled(() => pictured().split('\n').length >= 300);

    // Timed to the end of the frame's rendering (style, layout, paint)
    // rather than to a change of the drawing: a move that snaps where the one
    // before did changes nothing.
    const rendered = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

    // Hover: the move is handled in its frame (cursor position), no drawing changes.
    const hover = await measure('hover', (k) => move(rect.left + 100 + (k % 50) * 8, rect.top + 200, 0), rendered);

    // Scale drag of the whole selection by its south-east handle.
    const handle = document.querySelector<SVGRectElement>('[data-handle="se"]')!;
    const h = handle.getBoundingClientRect();
    pointer('pointerdown', h.x + 4, h.y + 4, 1, handle);
    const frameBefore = document.querySelector('.ss-selection-frame')?.outerHTML;
    const drag = await measure('drag', (k) => move(h.x + 4 - 40 + (k % 40) * 2, h.y + 4 - 40 + (k % 40) * 2, 1), rendered);
    const scaled = document.querySelector('.ss-selection-frame')?.outerHTML !== frameBefore;
    pointer('pointerup', h.x, h.y, 0);

    // Move of all 300 with the select tool, pressed on one of them.
    const grab = centreOf('[data-hit="o21"]');
    pointer('pointerdown', grab.x, grab.y, 1, grab.element);
    const selectMove = await measure('selectMove', (k) => move(grab.x + 10 + (k % 40) * 3, grab.y + 10 + (k % 40) * 2, 1), rendered);
    // Back where it was pressed, so the release moves nothing.
    move(grab.x, grab.y, 1);
    await frame();
    pointer('pointerup', grab.x, grab.y, 0);

    // Node drag: the first fill's first anchor, snapping to the anchors of the others.
    documents.editor.getState().setSelection(['o0']);
    documents.editor.getState().setTool('node');
    view.getState().setNodeSnapEnabled(true);
    await frame();
    await frame();
    const anchor = centreOf('[data-node="o0:0:0"]');
    pointer('pointerdown', anchor.x, anchor.y, 1);
    const nodeDrag = await measure('nodeDrag', (k) => move(anchor.x + 10 + (k % 40) * 3, anchor.y + 10 + (k % 40) * 2, 1), rendered);
    documents.editor.getState().setTool('select');
    await frame();

    // A star beside the 300 (adding it selects it), its inner grip dragged.
    const editor = documents.editor.getState();
    const without = pictured();
    editor.addShape({
      kind: 'shape', shape: 'star', box: { x: 50, y: -20, w: 12, h: 12 }, params: {}, colorId: editor.project.palette[0]!.id,
      stitch: documents.core.defaultStitchParams('running'), name: 'Star',
    } as never);
    await pictureSettled(() => pictured() !== without);
    const grip = centreOf('.ss-shape-grip [data-handle]');
    pointer('pointerdown', grip.x, grip.y, 1, grip.element);
    const gripDrag = await measure('gripDrag', (k) => move(grip.x - 12 + (k % 24), grip.y + (k % 24), 1), rendered);
    pointer('pointerup', grip.x, grip.y, 0);

    // Hit test: what lies under 2000 points spread over the drawing.
    const t0 = performance.now();
    let hits = 0;
    for (let k = 0; k < 2000; k++) {
      const target = document.elementFromPoint(rect.left + ((k * 37) % rect.width), rect.top + ((k * 53) % rect.height));
      if (target?.classList.contains('ss-hit')) hits++;
    }
    const hitUs = ((performance.now() - t0) / 2000) * 1000;
    return { hover, drag, scaled, selectMove, nodeDrag, gripDrag, hitUs, hitShare: hits / 2000 };
  }, MOVES);
  console.log(JSON.stringify(figures, null, 2));
  await browser.close();
});

interface ProfileNode {
  readonly id: number;
  readonly callFrame: { readonly functionName: string; readonly url: string; readonly lineNumber: number };
}

// With TSR_BENCH_PROFILE set: where the page spent its time over the whole run, by function.
function printHotFunctions(profile: { nodes: readonly ProfileNode[]; samples?: readonly number[]; timeDeltas?: readonly number[] }) {
  const byNode = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map<string, number>();
  (profile.samples ?? []).forEach((id, k) => {
    const frame = byNode.get(id)!.callFrame;
    const name = `${frame.functionName || '(anonymous)'} ${frame.url.split('/').pop()}:${frame.lineNumber}`;
    self.set(name, (self.get(name) ?? 0) + (profile.timeDeltas?.[k] ?? 0) / 1000);
  });
  const top = [...self].sort((a, b) => b[1] - a[1]).slice(0, 30);
  console.log(top.map(([name, ms]) => `${ms.toFixed(0).padStart(7)} ms  ${name}`).join('\n'));
}
