// The freehand tool on the real page behind the test host: with the stitch
// view on, a stroke shows its live stitches on the thread canvas and, once
// released, the stitch picture draws the new object; the satin width slider
// sets the width by pointer and keys and puts it back on Escape; the colour
// pop-up adds a colour that becomes the draw colour. Screenshots of each
// state go to TSR_FREEHAND_SHOTS when it is set.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SHOTS = process.env.TSR_FREEHAND_SHOTS;

let session: EditorSession;
let page: Page;
const shot = screenshots(() => page, SHOTS);

let toScreen: (x: number, y: number) => [number, number];

const viewState = () =>
  page.evaluate(() => {
    const v = window.__tsrPage!.view.getState();
    return { width: v.freehandSatinWidthMm, stitch: v.freehandStitch, colour: v.freehandColorId, pictureIds: v.stitchPictureIds };
  });
const project = () =>
  page.evaluate(() => {
    const p = window.__tsrPage!.documents.editor.getState().project;
    return { objects: p.objects.map((o) => ({ id: o.id, mode: o.params.mode, closed: o.path.subpaths[0]?.closed })), palette: p.palette.map((e) => ({ id: e.id, name: e.name })) };
  });

beforeAll(async () => {
  session = await startEditorSession('tsr-freehand-');
  page = await openEditorPage(session.browser, session.host, {}, '.ss-canvas-wrap .ss-hoop-frame');
  const frame = (await page.locator('.ss-hoop-frame').boundingBox())!;
  const hoopMm = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.hoop.widthMm);
  const px = frame.width / hoopMm;
  toScreen = (x, y) => [frame.x + frame.width / 2 + x * px, frame.y + frame.height / 2 + y * px];
  await page.evaluate(() => {
    const v = window.__tsrPage!.view.getState();
    v.setStitchView(true);
    v.setLiveCalc(true);
  });
  await page.keyboard.press('p');
});

afterAll(async () => {
  await session?.close();
});

describe('the freehand tool', () => {
  it('shows live stitches while a circle is drawn, then the stitch picture draws the new fill', async () => {
    const points = Array.from({ length: 90 }, (_, i) => {
      const a = (i / 90) * (2 * Math.PI - 0.05);
      return toScreen(12 * Math.cos(a), 12 * Math.sin(a));
    });
    await page.mouse.move(...points[0]!);
    await page.mouse.down();
    for (const p of points.slice(1)) await page.mouse.move(...p);
    await page.locator('canvas.ss-freehand-thread').waitFor();
    await expect.poll(() => page.locator('canvas.ss-freehand-thread').getAttribute('data-renderer')).toMatch(/webgl|2d/);
    await shot('1-live-stitches');
    await page.mouse.up();
    await expect.poll(async () => (await project()).objects.at(-1)).toMatchObject({ mode: 'fill', closed: true });
    const id = (await project()).objects.at(-1)!.id;
    await expect.poll(async () => (await viewState()).pictureIds.split('\n'), { timeout: 15_000 }).toContain(id);
    await shot('2-committed');
  });

  it('changes the satin width with the slider and its keys, and Escape during a drag restores it', async () => {
    await page.locator('[data-button="freehand-stitch"]').click();
    expect((await viewState()).stitch).toBe('satin');
    const rail = page.locator('.ss-freehand-width-rail');
    const box = (await rail.boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + 2);
    expect((await viewState()).width).toBe(8);
    await rail.press('PageDown');
    await rail.press('ArrowDown');
    expect((await viewState()).width).toBe(6.9);
    await page.mouse.move(box.x + box.width / 2, box.y + box.height - 2);
    await page.mouse.down();
    expect((await viewState()).width).toBe(1);
    expect(await page.locator('.ss-freehand-width-circle').count()).toBe(1);
    await shot('3-width-drag');
    await page.keyboard.press('Escape');
    await page.mouse.up();
    expect((await viewState()).width).toBe(6.9);
    expect(await page.locator('.ss-freehand-width-circle').count()).toBe(0);
  });

  it('adds a colour from the pop-up as a new palette entry that becomes the draw colour', async () => {
    const before = (await project()).palette.length;
    await page.locator('[data-button="freehand-colour"]').click();
    await page.locator('.ss-freehand-colours').waitFor();
    await shot('4-colours');
    await page.locator('.ss-freehand-colours .swatch-add').click();
    await page.locator('.colorpick .cp-confirm').click();
    await expect.poll(async () => (await project()).palette.length).toBe(before + 1);
    const added = (await project()).palette.at(-1)!;
    expect(added.name).toMatch(/^Farbe \d+$/);
    expect((await viewState()).colour).toBe(added.id);
    await page.mouse.click(...toScreen(-40, -30));
    expect(await page.locator('.ss-freehand-colours').count()).toBe(0);
  });
});
