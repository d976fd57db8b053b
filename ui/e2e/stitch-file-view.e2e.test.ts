// The stitch-file view on the real page behind the test host: a dropped DST
// file of two filled rectangles (written by core's own writer) has its blocks are drawn in their thread colours, a click on a thread or a
// row selects its block, Shift adds one, the middle button pans, and a drag of the selection box
// moves the block's stitches as one undo step; a pasted fill's spacing
// changed in the shape panel restitches it as one undo step. Screenshots go to
// TSR_STITCH_VIEW_SHOTS when set.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { loadCoreFromBytes } from '../engine/core';
import type { StitchBlock } from '../engine/operations/files';
import { readCoreWasm } from '../engine/testing';
import { chooseMenuItem } from './browser';
import { type EditorSession, openEditorPage, screenshots, startEditorSession } from './editor-page';

/** Rows 0.5 mm apart across a rectangle, as a fill stitches them. */
function rows(id: string, hex: string, left: number): StitchBlock {
  const stitches = Array.from({ length: 61 }, (_, row) => row).flatMap((row) => {
    const y = row * 0.5 - 15;
    // Stitches of 4 mm: a machine file cuts longer ones into jumps.
    const xs = Array.from({ length: 6 }, (_, k) => left + 4 * k);
    return (row % 2 ? xs.reverse() : xs).map((x) => ({ x, y, cmd: 'stitch' as const }));
  });
  return { id, color: { id, name: id, hex }, stitches };
}

let session: EditorSession;
let page: Page;
const shot = screenshots(() => page, process.env.TSR_STITCH_VIEW_SHOTS);

beforeAll(async () => {
  const core = await loadCoreFromBytes(readCoreWasm());
  const DST = core.machineFileBytes('dst', core.blocksToPlan([rows('left', '#2f6df0', -30), rows('right', '#e14b3b', 10)]), 'rows');
  session = await startEditorSession('tsr-stitch-view-');
  page = await openEditorPage(session.browser, session.host);
  // A fill square copied from a design, for the paste into the stitch file.
  await page.evaluate(() => {
    const { core, editor } = window.__tsrPage!.documents;
    const project = core.newProject({});
    const anchors = [[25, -10], [45, -10], [45, 10], [25, 10]].map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false }));
    const square = { id: 'square', name: 'Square', path: { subpaths: [{ closed: true, anchors }] }, colorId: project.palette[2]!.id, params: core.defaultStitchParams('fill'), visible: true, locked: false };
    editor.getState().openProjectInNewTab({ ...project, designName: 'Squares', objects: [square] });
    editor.getState().setSelection(['square']);
  });
  await chooseMenuItem(page, 'Edit', 'Copy');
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
    const live = tab.doc.blocks.find((b) => b.source);
    const params = live?.source?.object.params;
    return {
      selected: tab.selectedIds,
      steps: tab.past.length,
      blocks: tab.doc.blocks.length,
      first: tab.doc.blocks.map((b) => b.stitches[0]),
      live: live && { id: live.id, stitches: live.stitches.length, spacing: params?.mode === 'fill' ? params.spacingMm : null },
    };
  });

/** The screen point of the middle of one stitch step of a block (the last one for a negative index). */
async function threadPoint(blockIndex: number): Promise<{ x: number; y: number; id: string }> {
  return page.evaluate((index) => {
    const blocks = window.__tsrPage!.documents.stitchFiles.getState().active()!.doc.blocks;
    const block = blocks[index < 0 ? blocks.length + index : index]!;
    const s = block.stitches;
    // A step from the middle of the block: its first and last rows lie on the edge of its box.
    const from = Math.floor(s.length / 2);
    const i = s.findIndex((p, k) => k > from && p.cmd === 'stitch' && s[k - 1]!.cmd === 'stitch' && Math.hypot(p.x - s[k - 1]!.x, p.y - s[k - 1]!.y) > 1);
    const stage = document.querySelector<HTMLElement>('.stitch-stage')!;
    const [scale, tx, ty] = stage.dataset.view!.split(' ').map(Number) as [number, number, number];
    const frame = stage.getBoundingClientRect();
    const mid = { x: (s[i]!.x + s[i - 1]!.x) / 2, y: (s[i]!.y + s[i - 1]!.y) / 2 };
    return { x: frame.left + mid.x * scale + tx, y: frame.top + mid.y * scale + ty, id: block.id };
  }, blockIndex);
}

describe('the stitch-file view', () => {
  it('draws each shown block in its thread colour, without a hoop outline', async () => {
    const found = await page.evaluate(() => {
      const blocks = window.__tsrPage!.documents.stitchFiles.getState().active()!.doc.blocks;
      const canvas = document.querySelector<HTMLCanvasElement>('.stitch-stage-canvas')!;
      const pixels = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
      const near = (hex: string) => {
        const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
        let count = 0;
        for (let i = 0; i < pixels.length; i += 4) {
          if (pixels[i + 3]! > 200 && Math.abs(pixels[i]! - r!) + Math.abs(pixels[i + 1]! - g!) + Math.abs(pixels[i + 2]! - b!) < 30) count += 1;
        }
        return count;
      };
      return [...new Set(blocks.map((b) => b.color.hex.toLowerCase()))].map((hex) => [hex, near(hex) > 20]);
    });
    expect(found.length).toBeGreaterThan(1);
    expect(found.filter(([, seen]) => !seen)).toEqual([]);
    expect(await page.locator('.stitch-stage .ss-hoop-frame').count()).toBe(0);
    await shot('stitch-view');
  });

  it('selects the block under a click, adds one with Shift, and clears on empty ground', async () => {
    const last = await threadPoint(-1);
    await page.mouse.click(last.x, last.y);
    await expect.poll(front).toMatchObject({ selected: [last.id] });
    await expect.poll(() => page.locator(`.stitch-block-row[data-block-id="${last.id}"]`).getAttribute('aria-pressed')).toBe('true');
    await page.locator(`[data-block-mark="${last.id}"]`).waitFor();

    const firstRow = page.locator('.stitch-block-row').first();
    const firstId = (await firstRow.getAttribute('data-block-id'))!;
    await firstRow.click({ modifiers: ['Shift'] });
    await expect.poll(front).toMatchObject({ selected: [last.id, firstId] });
    await shot('stitch-view-selected');

    const stage = (await page.locator('.stitch-stage').boundingBox())!;
    await page.mouse.click(stage.x + 4, stage.y + 4);
    await expect.poll(front).toMatchObject({ selected: [] });
  });

  it('pans with a middle-button drag and zooms with the wheel, leaving the selection and the stitches be', async () => {
    const last = await threadPoint(-1);
    await page.mouse.click(last.x, last.y);
    const before = await front();
    const view = () => page.locator('.stitch-stage').getAttribute('data-view').then((v) => v!.split(' ').map(Number));
    const [scale, tx, ty] = await view();
    const stage = (await page.locator('.stitch-stage').boundingBox())!;
    await page.mouse.move(stage.x + 10, stage.y + 10);
    await page.mouse.down({ button: 'middle' });
    await page.mouse.move(stage.x + 60, stage.y + 40, { steps: 5 });
    await page.mouse.up({ button: 'middle' });
    expect(await view()).toEqual([scale, tx! + 50, ty! + 30]);
    await page.mouse.wheel(0, -200);
    await expect.poll(async () => (await view())[0]).toBeGreaterThan(scale!);
    expect(await front()).toEqual(before);
    // The moved block is still found under its thread in the new view.
    const moved = await threadPoint(-1);
    await page.mouse.click(stage.x + 5, stage.y + stage.height - 5);
    await page.mouse.click(moved.x, moved.y);
    await expect.poll(front).toMatchObject({ selected: [moved.id] });
  });

  it('moves the selected block with a drag of its box, as one undo step', async () => {
    const last = await threadPoint(-1);
    await page.mouse.click(last.x, last.y);
    await expect.poll(front).toMatchObject({ selected: [last.id] });
    const before = await front();
    await page.mouse.move(last.x, last.y);
    await page.mouse.down();
    await page.mouse.move(last.x + 20, last.y, { steps: 4 });
    await page.mouse.up();
    await expect.poll(front).toMatchObject({ steps: before.steps + 1 });
    const after = await front();
    const moved = after.first.at(-1)!.x - before.first.at(-1)!.x;
    expect(moved).toBeGreaterThan(0);
    expect(after.first.slice(0, -1)).toEqual(before.first.slice(0, -1));
    await page.getByRole('button', { name: 'Undo' }).click();
    await expect.poll(front).toMatchObject({ steps: before.steps, first: before.first });
  });

  it('restitches a pasted fill when its spacing changes in the shape panel, as one undo step', async () => {
    const shapes = page.locator('.stitch-shape');
    expect(await shapes.count()).toBe(0);
    const opened = await front();
    await chooseMenuItem(page, 'Edit', 'Paste');
    await expect.poll(front).toMatchObject({ blocks: 3 });
    const pasted = (await front()).live!;
    expect(await front()).toMatchObject({ selected: [pasted.id] });
    // The sidebar shows the live block's shape, not the hidden design's selection.
    await shapes.waitFor();
    expect(await page.locator('.sidebar .props-badge').count()).toBe(0);
    await shot('stitch-shape-panel');

    const spacing = shapes.getByRole('textbox', { name: 'Row spacing (mm)', exact: true });
    await spacing.click();
    await spacing.fill('1.2');
    await spacing.press('Enter');
    await expect.poll(async () => (await front()).live?.spacing).toBe(1.2);
    const restitched = await front();
    expect(restitched.steps).toBe(opened.steps + 2);
    expect(restitched.live!.stitches).toBeLessThan(pasted.stitches);

    await page.getByRole('button', { name: 'Undo' }).click();
    await expect.poll(async () => (await front()).live).toEqual(pasted);

    await page.locator(`.stitch-block-row`).first().click();
    await shapes.getByText('Select an editable shape to change its stitch parameters.').waitFor();
  });

  it('floats the shape panel and docks it again, remembering which', async () => {
    const last = await threadPoint(-1);
    await page.mouse.click(last.x, last.y);
    await page.locator('.stitch-shape').getByRole('button', { name: 'Detach panel' }).click();
    const floating = page.getByRole('dialog', { name: 'Shape parameters' });
    await floating.waitFor();
    expect(await page.locator('.sidebar .stitch-shape').count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem('hemforge.shapePanelFloat'))).toBe('1');
    await shot('stitch-shape-floating');
    await floating.getByRole('button', { name: 'Dock panel' }).click();
    await page.locator('.sidebar .stitch-shape').waitFor();
    expect(await page.evaluate(() => localStorage.getItem('hemforge.shapePanelFloat'))).toBe('0');
  });
});
