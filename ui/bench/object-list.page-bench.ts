// The object list with the 300-object design in chromium: how long the panel
// takes to show when opened and to count the stitches of all rows, how long
// from a commit (a rename, a reversed order) to the list showing it, a
// commit to its painted frame without the list and with it, and one route
// optimisation on the page.
import { it } from 'vitest';
import { commitReferenceDesign, openBenchPage } from './bench-page';

const EDITS = 40;

it('object list figures with 300 objects', async () => {
  const { browser, page } = await openBenchPage();
  await commitReferenceDesign(page, { grouped: true, selectAll: false });
  const figures = await page.evaluate(async (edits) => {
    const { documents } = window.__tsrPage!;
    const editor = documents.editor;
    const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));

    const shown = (test: () => boolean) =>
      new Promise<void>((resolve) => {
        if (test()) return resolve();
        const observer = new MutationObserver(() => {
          if (!test()) return;
          observer.disconnect();
          resolve();
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
      });

    // A commit and the next painted frame, without the list and with it.
    const framed = async () => {
      const spans: number[] = [];
      for (let k = 0; k < edits; k++) {
        const t = performance.now();
        editor.getState().updateObject('o151', { name: `framed ${k}` });
        await frame();
        await frame();
        spans.push(performance.now() - t);
      }
      return spans.reduce((s, x) => s + x, 0) / spans.length;
    };
    const withoutListMs = await framed();

    let t0 = performance.now();
    document.querySelector<HTMLButtonElement>('.sidebar-rail-btn[data-panel="objects"]')!.click();
    await shown(() => document.querySelectorAll('.objlist-rows [data-object-id]').length === 300);
    const openMs = performance.now() - t0;
    // The first counts of 300 objects take the stitch worker a while; the edits below keep every key.
    t0 = performance.now();
    await shown(() => ![...document.querySelectorAll('.objlist-count')].some((cell) => cell.textContent === '…'));
    const countsMs = performance.now() - t0;

    const times: number[] = [];
    for (let k = 0; k < edits; k++) {
      const name = `renamed ${k}`;
      t0 = performance.now();
      if (k % 2 === 0) editor.getState().updateObject('o150', { name });
      else editor.getState().applyObjectOrder([...editor.getState().project.objects.map((o) => o.id)].reverse());
      await shown(() =>
        k % 2 === 0
          ? document.querySelector('.objlist-row[data-object-id="o150"] .objlist-name')?.textContent === name
          : document.querySelector('.objlist-rows [data-object-id]')?.getAttribute('data-object-id') === editor.getState().project.objects[0]!.id,
      );
      times.push(performance.now() - t0);
    }
    times.sort((p, q) => p - q);
    const withListMs = await framed();

    t0 = performance.now();
    const result = documents.core.optimizeObjectOrder(editor.getState().project);
    const optimiseMs = performance.now() - t0;
    return {
      openMs,
      countsMs,
      commitToListMeanMs: times.reduce((s, x) => s + x, 0) / times.length,
      commitToListP95Ms: times[Math.floor(times.length * 0.95)]!,
      commitToFrameWithoutListMs: withoutListMs,
      commitToFrameWithListMs: withListMs,
      optimiseMs,
      optimiseChanged: result.changed,
    };
  }, EDITS);
  console.log(JSON.stringify(figures, null, 2));
  await browser.close();
});
