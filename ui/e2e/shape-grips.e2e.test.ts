// Parametric shapes on the real page behind the test host: a selected star
// shows its inner-radius grip, dragging the grip with the mouse pulls the
// inner radius out as one undo step, and a parameter typed into the
// properties panel rebuilds the shape. Screenshots go to TSR_SHAPE_SHOTS
// when it is set.
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, centreOf, dropDesign, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SAMPLE = fs.readFileSync(new URL('./fixtures/shapes-sample.tsr', import.meta.url));
const SHOTS = process.env.TSR_SHAPE_SHOTS;

let session: EditorSession;
let page: Page;
const shot = screenshots(() => page, SHOTS);

const star = () =>
  page.evaluate(() => {
    const state = window.__tsrPage!.documents.editor.getState();
    const spec = state.project.generators!.star as { params: Record<string, number> };
    const object = state.project.objects.find((o) => o.genId === 'star')!;
    return { params: spec.params, past: state.past.length, anchors: object.path.subpaths[0]!.anchors.map((a) => a.p) };
  });

const panel = () => page.locator('.sidebar-panel-body[data-panel-body="props"]');

beforeAll(async () => {
  session = await startEditorSession('tsr-shapes-');
  page = await openEditorPage(session.browser, session.host);
  await dropDesign(page, SAMPLE, 'shapes-sample.tsr', 'Shapes sample');
});

afterAll(async () => {
  await session?.close();
});

describe('the grips of a parametric shape', () => {
  it("drags the star's inner radius out by its grip as one undo step", async () => {
    const id = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects.find((o) => o.genId === 'star')!.id);
    await page.evaluate((id) => window.__tsrPage!.documents.editor.getState().setSelection([id]), id);
    const grip = page.locator('[data-handle="shape:inner"]');
    await expect.poll(() => grip.count()).toBe(1);
    expect(await grip.locator('title').textContent()).toBe('Inner size');
    const before = await star();
    expect(before.params.inner).toBe(0.4);

    // Away from the star's centre, along the line through the grip.
    const dot = await centreOf(page, '[data-handle="shape:inner"]');
    const centre = await centreOf(page, `[data-hit="${id}"]`);
    const to = { x: centre.x + (dot.x - centre.x) * 1.5, y: centre.y + (dot.y - centre.y) * 1.5 };
    await page.mouse.move(dot.x, dot.y);
    await page.mouse.down();
    await page.mouse.move((dot.x + to.x) / 2, (dot.y + to.y) / 2, { steps: 3 });
    await page.mouse.move(to.x, to.y, { steps: 3 });
    await expect.poll(() => page.locator('.ss-size-hint').textContent()).toMatch(/^Inner size: \d+ %$/);
    await shot('grip-drag');
    await page.mouse.up();

    await expect.poll(async () => (await star()).past).toBe(before.past + 1);
    const after = await star();
    expect(after.params.inner).toBeGreaterThan(0.5);
    expect(after.params.inner).toBeLessThan(0.7);
    expect(after.anchors).not.toEqual(before.anchors);
    expect(await page.locator('.ss-size-hint').count()).toBe(0);

    await page.keyboard.press('Control+z');
    await expect.poll(async () => (await star()).params.inner).toBe(0.4);
  });

  it('types a parameter into the properties panel, bounded by the shape table', async () => {
    await expect.poll(() => panel().innerText()).toContain('Star');
    const points = panel().getByRole('textbox', { name: 'Points', exact: true });
    expect(await points.inputValue()).toBe('5');
    const before = await star();
    await points.click();
    await points.fill('8');
    await points.press('Enter');
    await expect.poll(async () => (await star()).params.points).toBe(8);
    expect((await star()).anchors).toHaveLength(16);
    expect((await star()).past).toBe(before.past + 1);

    const inner = panel().getByRole('textbox', { name: 'Inner size', exact: true });
    await inner.click();
    await inner.fill('120');
    await inner.press('Enter');
    await expect.poll(async () => (await star()).params.inner).toBe(0.95);
    await shot('panel');
  });

  it('hides the grips while they are locked from the panel', async () => {
    const lock = panel().getByRole('button', { name: 'Shape grips' });
    await lock.click();
    await expect.poll(() => page.locator('[data-handle="shape:inner"]').count()).toBe(0);
    expect(await lock.getAttribute('title')).toBe('Show the grips on the canvas');
    await lock.click();
    await expect.poll(() => page.locator('[data-handle="shape:inner"]').count()).toBe(1);
  });
});
