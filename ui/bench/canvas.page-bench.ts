// Pointer handling on the editor canvas with a 300-object design: the work
// of one pointer move (from the frame that takes it to the committed
// drawing) while hovering, while dragging a frame handle of all 300
// objects and while dragging one anchor with the node tool (node snapping
// on, so every frame asks the snap index of the 299 others), the frame
// interval meanwhile, and the browser's hit test of a point over the drawing.
import { it } from 'vitest';
import { commitReferenceDesign, openBenchPage } from './bench-page';

const MOVES = 120;

it('canvas pointer figures with 300 objects', async () => {
  const { browser, page } = await openBenchPage();
  await commitReferenceDesign(page, { grouped: false, selectAll: true });
  const figures = await page.evaluate(async (moves) => {
    const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
    const host = document.querySelector<HTMLElement>('.ss-canvas-wrap')!;
    const rect = host.getBoundingClientRect();
    const move = (x: number, y: number, buttons: number) =>
      host.dispatchEvent(new PointerEvent('pointermove', { clientX: x, clientY: y, pointerId: 1, buttons, bubbles: true }));

    async function measure(step: (k: number) => void, committed: () => Promise<void>) {
      const work: number[] = [];
      const intervals: number[] = [];
      let last = await frame();
      for (let k = 0; k < moves; k++) {
        let start = 0;
        requestAnimationFrame(() => (start = performance.now()));
        step(k);
        await committed();
        work.push(performance.now() - start);
        const now = await frame();
        intervals.push(now - last);
        last = now;
      }
      work.sort((p, q) => p - q);
      intervals.sort((p, q) => p - q);
      const mean = (v: number[]) => v.reduce((s, x) => s + x, 0) / v.length;
      return { meanMs: mean(work), p95Ms: work[Math.floor(work.length * 0.95)]!, maxMs: work[work.length - 1]!, frameMeanMs: mean(intervals), frameMaxMs: intervals[intervals.length - 1]! };
    }

    // Hover: the move is handled in its frame (cursor position), no drawing changes.
    const hover = await measure((k) => move(rect.left + 100 + (k % 50) * 8, rect.top + 200, 0), async () => void (await frame()));

    // Scale drag of the whole selection by its south-east handle.
    const handle = document.querySelector<SVGRectElement>('[data-handle="se"]')!;
    const h = handle.getBoundingClientRect();
    handle.dispatchEvent(new PointerEvent('pointerdown', { clientX: h.x + 4, clientY: h.y + 4, pointerId: 1, button: 0, buttons: 1, bubbles: true }));
    const changed = () =>
      new Promise<void>((resolve) => {
        const observer = new MutationObserver(() => {
          observer.disconnect();
          resolve();
        });
        observer.observe(document.querySelector('.ss-selection-frame')!, { attributes: true, subtree: true });
      });
    const drag = await measure((k) => move(h.x + 4 - 40 + (k % 40) * 2, h.y + 4 - 40 + (k % 40) * 2, 1), changed);
    host.dispatchEvent(new PointerEvent('pointerup', { clientX: h.x, clientY: h.y, pointerId: 1, button: 0, bubbles: true }));

    // Node drag: the first fill's first anchor, snapping to the anchors of the others.
    const { documents, view } = window.__tsrPage!;
    documents.editor.getState().setSelection(['o0']);
    documents.editor.getState().setTool('node');
    view.getState().setNodeSnapEnabled(true);
    await frame();
    await frame();
    const node = document.querySelector<SVGElement>('[data-node="o0:0:0"]');
    if (!node) throw new Error(`no anchor drawn; tool ${documents.editor.getState().activeTool}`);
    const anchor = node.getBoundingClientRect();
    const ax = anchor.x + anchor.width / 2;
    const ay = anchor.y + anchor.height / 2;
    host.dispatchEvent(new PointerEvent('pointerdown', { clientX: ax, clientY: ay, pointerId: 1, button: 0, buttons: 1, bubbles: true }));
    // A move that snaps to the anchor of the frame before changes nothing in the
    // drawing, so the drag waits for the frame's render rather than for a change.
    const rendered = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const nodeDrag = await measure((k) => move(ax + 10 + (k % 40) * 3, ay + 10 + (k % 40) * 2, 1), rendered);
    host.dispatchEvent(new PointerEvent('pointerup', { clientX: ax, clientY: ay, pointerId: 1, button: 0, bubbles: true }));

    // Hit test: what lies under 2000 points spread over the drawing.
    const t0 = performance.now();
    let hits = 0;
    for (let k = 0; k < 2000; k++) {
      const target = document.elementFromPoint(rect.left + ((k * 37) % rect.width), rect.top + ((k * 53) % rect.height));
      if (target?.classList.contains('ss-hit')) hits++;
    }
    const hitUs = ((performance.now() - t0) / 2000) * 1000;
    return { hover, drag, nodeDrag, hitUs, hitShare: hits / 2000 };
  }, MOVES);
  console.log(JSON.stringify(figures, null, 2));
  await browser.close();
});
