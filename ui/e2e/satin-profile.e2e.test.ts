// The satin section of the properties panel on the real page behind the
// test host: turning a satin line's width profile on writes three equal
// points with the contour style, dragging a point of the profile graph is
// one undo step that changes the stitches, a key on a focused point is one
// more (and never reaches the canvas, which would nudge or delete the
// object), and undo brings the profile back. Screenshots go to TSR_PROPS_SHOTS
// when it is set.
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, dropDesign, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SAMPLE = fs.readFileSync(new URL('./fixtures/canvas-sample.tsr', import.meta.url));

let session: EditorSession;
let page: Page;
const shot = screenshots(() => page, process.env.TSR_PROPS_SHOTS);

/** The satin's params, the undo depth and a fingerprint of the plan's stitches. */
const satin = () =>
  page.evaluate(() => {
    const { editor, core } = window.__tsrPage!.documents;
    const state = editor.getState();
    const object = state.project.objects.find((o) => o.id === 'satin')!;
    const plan = core.compileProjectPlan(state.project);
    const stitches = plan.stitches.map((s) => `${s.x.toFixed(3)},${s.y.toFixed(3)}`).join(' ');
    return { params: object.params as unknown as { style?: string; widthProfile?: { position: number; widthMm: number }[] }, past: state.past.length, stitches };
  });

const panel = () => page.locator('.sidebar-panel-body[data-panel-body="props"]');
const point = (index: number) => panel().locator(`.width-profile-point[data-index="${index}"]`);

beforeAll(async () => {
  session = await startEditorSession('tsr-satin-profile-');
  page = await openEditorPage(session.browser, session.host);
  await dropDesign(page, SAMPLE, 'canvas-sample.tsr', 'Canvas sample');
  await page.evaluate(() => window.__tsrPage!.documents.editor.getState().setSelection(['satin']));
});

afterAll(async () => {
  await session?.close();
});

describe('the width profile of a satin line', () => {
  it('turns on as three equal points with the contour style, in one undo step', async () => {
    const before = await satin();
    await panel().getByRole('switch', { name: 'Width profile' }).click();
    await expect.poll(async () => (await satin()).params.widthProfile?.length).toBe(3);
    const on = await satin();
    expect(on.params.style).toBe('contour');
    expect(on.params.widthProfile!.map((p) => p.widthMm)).toEqual([4, 4, 4]);
    expect(on.past).toBe(before.past + 1);
    await point(1).scrollIntoViewIfNeeded();
    await shot('satin-profile-on');
  });

  it('moves a dragged point on release as one undo step, and the stitches follow', async () => {
    const before = await satin();
    const box = (await point(1).boundingBox())!;
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    for (const step of [10, 20, 30]) await page.mouse.move(x + step / 2, y - step);
    expect((await satin()).past).toBe(before.past);
    await page.mouse.up();
    await expect.poll(async () => (await satin()).params.widthProfile![1]!.widthMm).toBeGreaterThan(5);
    const dragged = await satin();
    expect(dragged.past).toBe(before.past + 1);
    expect(dragged.params.widthProfile![1]!.position).toBeGreaterThan(0.5);
    expect(dragged.stitches).not.toBe(before.stitches);
    await shot('satin-profile-dragged');

    await point(1).focus();
    await page.keyboard.press('ArrowDown');
    await expect.poll(async () => (await satin()).past).toBe(dragged.past + 1);
    const width = (await satin()).params.widthProfile![1]!.widthMm;
    expect(width).toBeCloseTo(dragged.params.widthProfile![1]!.widthMm - 0.1, 6);

    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().undo());
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().undo());
    await expect.poll(async () => (await satin()).params.widthProfile!.map((p) => p.widthMm)).toEqual([4, 4, 4]);
  });

  it('adds a point where the empty graph is pressed, and Escape during a drag leaves the profile as it was', async () => {
    const before = await satin();
    const graph = (await panel().locator('.width-profile-graph').boundingBox())!;
    // A quarter along the line, about 6 mm high: the graph's own units scaled to its box.
    const at = (gx: number, gy: number) => ({ x: graph.x + (gx / 320) * graph.width, y: graph.y + (gy / 176) * graph.height });
    const press = at(36 + 0.25 * 272, 146 - 6 * 16.25);
    await page.mouse.click(press.x, press.y);
    await expect.poll(async () => (await satin()).params.widthProfile?.length).toBe(4);
    const added = (await satin()).params.widthProfile![1]!;
    expect(added.position).toBeCloseTo(0.25, 1);
    expect(added.widthMm).toBeCloseTo(6, 0);
    expect((await satin()).past).toBe(before.past + 1);

    const held = (await point(1).boundingBox())!;
    await page.mouse.move(held.x + held.width / 2, held.y + held.height / 2);
    await page.mouse.down();
    await page.mouse.move(held.x + 40, held.y + 30);
    await page.keyboard.press('Escape');
    await page.mouse.up();
    expect((await satin()).params.widthProfile![1]).toEqual(added);
    expect((await satin()).past).toBe(before.past + 1);
    expect(await page.evaluate(() => window.__tsrPage!.documents.editor.getState().selection)).toEqual(['satin']);

    // Delete on a focused point removes the point, not the selected object.
    await point(1).focus();
    await page.keyboard.press('Delete');
    await expect.poll(async () => (await satin()).params.widthProfile?.length).toBe(3);
    expect((await satin()).past).toBe(before.past + 2);
  });
});
