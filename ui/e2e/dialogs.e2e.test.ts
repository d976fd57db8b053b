// The redwork and stitch-resize dialogs on the real page behind the test
// host: two running lines of one colour become one redwork line through the
// object list's row menu and the dialog's route preview, as one undo step;
// a dropped DST file's block resized to 200 % through the Edit menu has
// twice its width and height. Screenshots go to TSR_DIALOG_SHOTS when set.
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chooseMenuItem } from './browser';
import { type EditorSession, openEditorPage, screenshots, startEditorSession } from './editor-page';

const DST = fs.readFileSync(new URL('../../core/tests/data/machine-files/random1.dst', import.meta.url));

let session: EditorSession;
let page: Page;
const shot = screenshots(() => page, process.env.TSR_DIALOG_SHOTS);

beforeAll(async () => {
  session = await startEditorSession('tsr-dialogs-');
  page = await openEditorPage(session.browser, session.host);
});

afterAll(async () => {
  await session?.close();
});

const dialog = () => page.getByRole('dialog');

describe('the redwork dialog', () => {
  beforeAll(async () => {
    // Two crossing lines and a third apart, all in the first colour.
    await page.evaluate(() => {
      const { core, editor } = window.__tsrPage!.documents;
      const project = core.newProject({});
      const colorId = project.palette[0]!.id;
      const line = (id: string, points: [number, number][]) => ({
        id,
        name: id,
        path: { subpaths: [{ closed: false, anchors: points.map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false })) }] },
        colorId,
        params: core.defaultStitchParams('running'),
        visible: true,
        locked: false,
      });
      editor.getState().openProjectInNewTab({
        ...project,
        designName: 'Lines',
        objects: [line('across', [[-30, 0], [30, 0]]), line('down', [[0, -30], [0, 30]]), line('apart', [[-30, 20], [-10, 25]])],
      });
    });
    await page.locator('.sidebar-rail-btn[data-panel="objects"]').click();
  });

  it('merges the selected lines into one redwork line after previewing its route, as one undo step', async () => {
    await page.locator('.objlist-row[data-object-id="across"]').click();
    await page.locator('.objlist-row[data-object-id="apart"]').click({ modifiers: ['Control'] });
    await page.locator('.objlist-row[data-object-id="across"] .objlist-name').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Create redwork…' }).click();
    await dialog().getByText('Objects: 2 · colour groups: 1').waitFor();
    // The preview arrives from the redwork worker: two separate lines are two routes with a jump.
    await dialog().getByText(/^Routes: 2 · jumps: 1 · connectors: 0$/).waitFor({ timeout: 30_000 });
    expect(await dialog().locator('.redwork-start').count()).toBe(2);
    await shot('redwork-dialog');
    const before = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().past.length);
    await dialog().getByRole('button', { name: 'Apply' }).click();
    await dialog().waitFor({ state: 'detached' });
    const after = await page.evaluate(() => {
      const state = window.__tsrPage!.documents.editor.getState();
      return {
        steps: state.past.length,
        objects: state.project.objects.map((o) => ({ id: o.id, name: o.name, route: (o.params as { route?: string }).route, subpaths: o.path.subpaths.length })),
      };
    });
    expect(after.steps).toBe(before + 1);
    expect(after.objects).toEqual([
      { id: 'across', name: 'Redwork', route: 'redwork', subpaths: 2 },
      { id: 'down', name: 'down', route: undefined, subpaths: 1 },
    ]);
  });

  it('refuses to apply once the design changed behind the dialog', async () => {
    await page.locator('.objlist-row[data-object-id="down"]').click();
    await page.locator('.objlist-row[data-object-id="across"]').click({ modifiers: ['Control'] });
    await chooseMenuItem(page, 'Edit', 'Create redwork…');
    await dialog().getByText(/^Routes: /).waitFor({ timeout: 30_000 });
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().updateObject('down', { name: 'renamed' }));
    await dialog().getByRole('button', { name: 'Apply' }).click();
    await dialog().getByRole('alert').getByText('The design changed in the meantime. Open the dialog again.').waitFor();
    await dialog().getByRole('button', { name: 'Cancel' }).click();
    await dialog().waitFor({ state: 'detached' });
  });
});

describe('the stitch-resize dialog', () => {
  const figures = () =>
    page.evaluate(() => {
      const { core, stitchFiles } = window.__tsrPage!.documents;
      const doc = stitchFiles.getState().active()!.doc;
      const f = core.blockFigures([doc.blocks[0]!.stitches]);
      return { w: f.maxX - f.minX, h: f.maxY - f.minY, cx: (f.maxX + f.minX) / 2, cy: (f.maxY + f.minY) / 2, steps: stitchFiles.getState().active()!.past.length };
    });

  it('scales the selected block about its centre to 200 % as one undo step', async () => {
    await page.evaluate(
      async ({ bytes }) => {
        const target = document.querySelector('.ss-canvas-wrap')!;
        const data = new DataTransfer();
        data.items.add(new File([new Uint8Array(bytes)], 'random1.dst'));
        for (const type of ['dragenter', 'dragover', 'drop']) target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
      },
      { bytes: [...DST] },
    );
    await page.locator('.stitch-file-view').waitFor();
    // The stitch-file view is not built yet: its block selection is set as it would set it.
    await page.evaluate(() => {
      const files = window.__tsrPage!.documents.stitchFiles.getState();
      files.setSelection([files.active()!.doc.blocks[0]!.id]);
    });
    const before = await figures();
    await chooseMenuItem(page, 'Edit', 'Resize…');
    await dialog().getByText(`Original size: ${before.w.toFixed(1)} × ${before.h.toFixed(1)} mm`).waitFor();
    const scale = dialog().getByRole('textbox', { name: 'Scale (%)', exact: true });
    await scale.click();
    await scale.fill('200');
    await scale.press('Enter');
    await expect.poll(() => dialog().getByRole('textbox', { name: 'Width (mm)', exact: true }).inputValue()).toBe((before.w * 2).toFixed(1));
    await shot('resize-dialog');
    await dialog().getByRole('button', { name: 'Resize', exact: true }).click();
    await dialog().waitFor({ state: 'detached' });
    const after = await figures();
    expect(after.w).toBeCloseTo(before.w * 2, 6);
    expect(after.h).toBeCloseTo(before.h * 2, 6);
    expect(after.cx).toBeCloseTo(before.cx, 6);
    expect(after.cy).toBeCloseTo(before.cy, 6);
    expect(after.steps).toBe(before.steps + 1);
  });
});
