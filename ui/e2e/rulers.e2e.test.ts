// Rulers, alignment guides and the colour picker on the real page behind
// the test host: the rulers count millimetres and follow the pointer; a
// square dragged near a row of evenly spaced squares lands at their gap and
// on their top line, with the guides shown while it moves; the add-colour
// button's picker takes a typed colour into the palette as one undo step,
// and its pipette takes a colour from an object on the canvas.
// Screenshots of each state go to TSR_RULER_SHOTS when it is set.
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, centreOf, dropDesign, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SAMPLE = fs.readFileSync(new URL('./fixtures/snap-sample.tsr', import.meta.url));

let session: EditorSession;
let page: Page;
const shot = screenshots(() => page, process.env.TSR_RULER_SHOTS);

/** The page point of a design point, in the unturned view. */
function screenPoint(x: number, y: number): Promise<{ x: number; y: number }> {
  return page.evaluate(
    ([x, y]) => {
      const rect = document.querySelector('.ss-canvas-wrap')!.getBoundingClientRect();
      const { scale, tx, ty } = window.__tsrPage!.view.getState().viewport;
      return { x: rect.left + x * scale + tx, y: rect.top + y * scale + ty };
    },
    [x, y] as const,
  );
}

const objectBox = (id: string) =>
  page.evaluate((id) => {
    const anchors = window.__tsrPage!.documents.editor.getState().project.objects.find((o) => o.id === id)!.path.subpaths[0]!.anchors;
    const xs = anchors.map((a) => a.p.x);
    const ys = anchors.map((a) => a.p.y);
    return { minX: Math.min(...xs), minY: Math.min(...ys) };
  }, id);

const undoDepth = () => page.evaluate(() => window.__tsrPage!.documents.editor.getState().past.length);

beforeAll(async () => {
  session = await startEditorSession('tsr-rulers-');
  page = await openEditorPage(session.browser, session.host);
  await dropDesign(page, SAMPLE, 'snap-sample.tsr', 'Snap sample');
});

afterAll(async () => {
  await session?.close();
});

describe('the canvas rulers', () => {
  it('count millimetres along both edges and mark where the pointer is', async () => {
    const labels = await page.locator('.ss-ruler-h .ss-ruler-label').evaluateAll((all) => all.map((l) => l.textContent));
    expect(labels).toContain('0');
    expect(await page.locator('.ss-ruler-v .ss-ruler-label').count()).toBeGreaterThan(1);
    const at = await screenPoint(10, -20);
    await page.mouse.move(at.x, at.y);
    await expect.poll(() => page.locator('.ss-ruler-cursor').count()).toBe(2);
    const mark = await page.locator('.ss-ruler-h .ss-ruler-cursor').boundingBox();
    expect(Math.abs(mark!.x + mark!.width / 2 - at.x)).toBeLessThan(1.5);
    // The rulers stay clear of the canvas's own buttons.
    const ruler = (await page.locator('.ss-ruler-h').boundingBox())!;
    const button = (await page.locator('.ss-grid-btn').first().boundingBox())!;
    expect(button.y).toBeGreaterThanOrEqual(ruler.y + ruler.height);
    await shot('1-rulers');
  });
});

describe('alignment guides', () => {
  it('land a dragged square at the gap of the row beside it and on its top line, in one undo step', async () => {
    const before = await undoDepth();
    const from = await centreOf(page, '[data-hit="d"]');
    // Square D (10 mm, at -20, 10) goes half a millimetre short of 12 mm after C and 0.4 mm below the row's top.
    const dx = 45.5;
    const dy = -39.6;
    const to = await screenPoint(-15 + dx, 15 + dy);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (let i = 1; i <= 6; i++) await page.mouse.move(from.x + ((to.x - from.x) * i) / 6, from.y + ((to.y - from.y) * i) / 6);
    await expect.poll(() => page.locator('.ss-guide-gap').count()).toBe(3);
    expect(await page.locator('.ss-guide-label').first().textContent()).toBe('12.0 mm');
    await shot('2-snapping');
    await page.mouse.up();
    await expect.poll(undoDepth).toBe(before + 1);
    const box = await objectBox('d');
    expect(box.minX).toBeCloseTo(26, 6);
    expect(box.minY).toBeCloseTo(-30, 6);
    expect(await page.locator('.ss-guide').count()).toBe(0);
  });
});

describe('the colour picker', () => {
  it('adds a typed colour to the palette for the selected object as one undo step', async () => {
    await page.mouse.click(...(Object.values(await centreOf(page, '[data-hit="a"]')) as [number, number]));
    const before = await undoDepth();
    await page.locator('.palette-add').click();
    const picker = page.locator('.colorpick[role="dialog"]');
    await expect.poll(() => picker.count()).toBe(1);
    const field = picker.locator('.cp-hex');
    await field.fill('xyz');
    await field.press('Enter');
    expect(await field.inputValue()).toMatch(/^#[0-9a-f]{6}$/);
    await field.fill('abc');
    await field.press('Enter');
    expect(await field.inputValue()).toBe('#aabbcc');
    await shot('3-picker');
    await picker.locator('.cp-confirm').click();
    await expect.poll(() => picker.count()).toBe(0);
    await expect.poll(undoDepth).toBe(before + 1);
    const state = await page.evaluate(() => {
      const s = window.__tsrPage!.documents.editor.getState();
      const a = s.project.objects.find((o) => o.id === 'a')!;
      return { hex: s.project.palette.find((p) => p.id === a.colorId)?.hex, recent: s.project.recentColors };
    });
    expect(state.hex).toBe('#aabbcc');
    expect(state.recent?.[0]).toBe('#aabbcc');
  });

  it("takes an object's colour with the pipette and gives the tool back", async () => {
    await page.locator('.palette-add').click();
    const picker = page.locator('.colorpick');
    await picker.locator('.cp-pipette').click();
    await expect.poll(() => page.locator('.colorpick.cp-object-mode').count()).toBe(1);
    expect(await page.evaluate(() => document.body.classList.contains('canvas-color-picking'))).toBe(true);
    await shot('4-pipette');
    const before = await undoDepth();
    await page.mouse.click(...(Object.values(await centreOf(page, '[data-hit="b"]')) as [number, number]));
    await expect.poll(() => picker.locator('.cp-hex').inputValue()).toBe('#d2342c');
    expect(await page.evaluate(() => window.__tsrPage!.documents.editor.getState().activeTool)).toBe('select');
    expect(await undoDepth()).toBe(before);
    await page.keyboard.press('Escape');
    await expect.poll(() => picker.count()).toBe(0);
  });
});
