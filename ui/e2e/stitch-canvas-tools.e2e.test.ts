// The stitch-file canvas's tools on the real page behind the test host: a
// press and drag on a block's thread moves that block as one undo step, a
// marquee selects the blocks it catches (Shift adds, an empty one clears),
// a double-click fits the view again, and the transform frame's corner
// scales the selected block with its stitches resampled, not stretched: the
// stitch lengths are measured in the DST file written from the result and
// read back by our own reader.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { loadCoreFromBytes } from '../engine/core';
import type { StitchBlock } from '../engine/operations/files';
import { readCoreWasm } from '../engine/testing';
import { type EditorSession, openEditorPage, startEditorSession } from './editor-page';

/** Rows 0.5 mm apart across a 20 × 30 mm rectangle with 4 mm stitches, as a fill stitches them. */
function rows(id: string, hex: string, left: number): StitchBlock {
  const stitches = Array.from({ length: 61 }, (_, row) => row).flatMap((row) => {
    const y = row * 0.5 - 15;
    const xs = Array.from({ length: 6 }, (_, k) => left + 4 * k);
    return (row % 2 ? xs.reverse() : xs).map((x) => ({ x, y, cmd: 'stitch' as const }));
  });
  return { id, color: { id, name: id, hex }, stitches };
}

let session: EditorSession;
let page: Page;

beforeAll(async () => {
  const core = await loadCoreFromBytes(readCoreWasm());
  const DST = core.machineFileBytes('dst', core.blocksToPlan([rows('left', '#2f6df0', -30), rows('right', '#e14b3b', 10)]), 'rows');
  session = await startEditorSession('tsr-stitch-tools-');
  page = await openEditorPage(session.browser, session.host);
  await page.evaluate(
    ({ bytes }) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], 'rows.dst'));
      const target = document.querySelector('.ss-canvas-wrap')!;
      for (const type of ['dragenter', 'dragover', 'drop']) target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    },
    { bytes: [...DST] },
  );
  await page.locator('.stitch-stage-canvas[data-drawn]').waitFor();
});

afterAll(async () => {
  await session?.close();
});

const front = () =>
  page.evaluate(() => {
    const tab = window.__tsrPage!.documents.stitchFiles.getState().active()!;
    return { selected: tab.selectedIds, steps: tab.past.length, ids: tab.doc.blocks.map((b) => b.id), first: tab.doc.blocks.map((b) => b.stitches[0]!) };
  });

const view = () => page.locator('.stitch-stage').getAttribute('data-view').then((v) => v!.split(' ').map(Number) as [number, number, number]);

/** The page point of a design point in the stage's current view. */
async function screen(x: number, y: number): Promise<{ x: number; y: number }> {
  const [scale, tx, ty] = await view();
  const stage = (await page.locator('.stitch-stage').boundingBox())!;
  return { x: stage.x + x * scale + tx, y: stage.y + y * scale + ty };
}

async function dragBetween(from: { x: number; y: number }, to: { x: number; y: number }, modifiers: string[] = []) {
  for (const key of modifiers) await page.keyboard.down(key);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 6 });
  await page.mouse.up();
  for (const key of modifiers) await page.keyboard.up(key);
}

describe('the stitch-file canvas tools', () => {
  it('selects with a marquee, adds with Shift, and clears with an empty one', async () => {
    const [ids] = [(await front()).ids];
    // Around the right block only: from empty ground above it to below it.
    await dragBetween(await screen(5, -22), await screen(35, 22));
    await expect.poll(front).toMatchObject({ selected: [ids[1]] });
    await dragBetween(await screen(-35, -22), await screen(-5, 22), ['Shift']);
    await expect.poll(front).toMatchObject({ selected: [ids[1], ids[0]] });
    await dragBetween(await screen(-45, 30), await screen(45, 40));
    await expect.poll(front).toMatchObject({ selected: [] });
    expect((await front()).steps).toBe(0);
  });

  it('drags an unselected block by its thread: it alone is selected and moved, as one undo step', async () => {
    const before = await front();
    const [scale] = await view();
    // On a row of the right block, away from the left one.
    const from = await screen(20, 0.25);
    await dragBetween(from, { x: from.x + 40, y: from.y + 20 });
    await expect.poll(front).toMatchObject({ steps: before.steps + 1, selected: [before.ids[1]] });
    const after = await front();
    expect(after.first[0]).toEqual(before.first[0]);
    expect(after.first[1]!.x - before.first[1]!.x).toBeCloseTo(40 / scale, 5);
    expect(after.first[1]!.y - before.first[1]!.y).toBeCloseTo(20 / scale, 5);
    await page.getByRole('button', { name: 'Undo' }).click();
    await expect.poll(front).toMatchObject({ steps: before.steps, first: before.first });
  });

  it('fits the view again on a double-click after a zoom', async () => {
    const fitted = await view();
    const stage = (await page.locator('.stitch-stage').boundingBox())!;
    await page.mouse.move(stage.x + stage.width / 2, stage.y + stage.height / 2);
    await page.mouse.wheel(0, -300);
    await expect.poll(async () => (await view())[0]).toBeGreaterThan(fitted[0]);
    const ground = await screen(0, 40);
    await page.mouse.dblclick(ground.x, ground.y);
    await expect.poll(view).toEqual(fitted);
  });

  it('scales the selected block with the frame corner and keeps its stitches within 5 mm in the written file', async () => {
    const { ids } = await front();
    const row = await page.locator(`.stitch-block-row[data-block-id="${ids[0]}"]`);
    await row.click();
    await expect.poll(front).toMatchObject({ selected: [ids[0]] });
    const steps = (await front()).steps;
    // The bottom right corner of the frame, dragged to one and a half times the box about the top left.
    const handles = page.locator('.ss-shape-handle');
    await expect.poll(() => handles.count()).toBe(4);
    const topLeft = (await handles.nth(0).boundingBox())!;
    const bottomRight = (await handles.nth(2).boundingBox())!;
    const start = { x: bottomRight.x + bottomRight.width / 2, y: bottomRight.y + bottomRight.height / 2 };
    const anchor = { x: topLeft.x + topLeft.width / 2, y: topLeft.y + topLeft.height / 2 };
    await dragBetween(start, { x: anchor.x + 1.5 * (start.x - anchor.x), y: anchor.y + 1.5 * (start.y - anchor.y) });
    await expect.poll(front).toMatchObject({ steps: steps + 1 });

    const measured = await page.evaluate((id) => {
      const { core, stitchFiles } = window.__tsrPage!.documents;
      const block = stitchFiles.getState().active()!.doc.blocks.find((b) => b.id === id)!;
      const bytes = core.machineFileBytes('dst', core.blocksToPlan([block]), 'scaled');
      const read = core.openStitchFile('scaled.dst', bytes).stitches;
      const lengths = read.flatMap((s, i) => (i > 0 && s.cmd === 'stitch' && read[i - 1]!.cmd === 'stitch' ? [Math.hypot(s.x - read[i - 1]!.x, s.y - read[i - 1]!.y)] : []));
      const xs = read.filter((s) => s.cmd === 'stitch').map((s) => s.x);
      return { longest: Math.max(...lengths), count: lengths.length, width: Math.max(...xs) - Math.min(...xs) };
    }, ids[0]!);
    // Stretched, the 4 mm stitches would be 6 mm long; resampled they are cut in two (at most max(5, 1.02 × 4) mm).
    expect(measured.width).toBeGreaterThan(20 * 1.4);
    expect(measured.width).toBeLessThan(20 * 1.6);
    expect(measured.longest).toBeLessThanOrEqual(5.15);
    expect(measured.count).toBeGreaterThan(61 * 5 * 1.5);
    await page.getByRole('button', { name: 'Undo' }).click();
    await expect.poll(front).toMatchObject({ steps });
  });
});
