// The symmetry axis on the real page: an added axis shows its mirror lines
// and the drawing-mode button; dragging its centre moves it in one undo
// step, Escape during a drag leaves it in place, and the button turns
// mirrored copies on by a tap and switches to the connected shape when
// held; the panel edits the selected axis. Screenshots go to
// TSR_SYMMETRY_SHOTS when it is set.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, centreOf as centreOn, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SHOTS = process.env.TSR_SYMMETRY_SHOTS;

let session: EditorSession;
let page: Page;

const shot = screenshots(() => page, SHOTS);

const axisState = () =>
  page.evaluate(() => {
    const state = window.__tsrPage!.documents.editor.getState();
    const axis = Object.values(state.project.symmetryAxes ?? {})[0] as { center: { x: number; y: number }; angleDeg: number } | undefined;
    const view = window.__tsrPage!.view.getState().symmetryByTab[state.activeTabId];
    return { center: axis?.center, past: state.past.length, view };
  });

const centreOf = (selector: string) => centreOn(page, selector);

beforeAll(async () => {
  session = await startEditorSession('tsr-symmetry-');
  page = await openEditorPage(session.browser, session.host);
});

afterAll(async () => {
  await session?.close();
});

describe('the symmetry axis on the canvas', () => {
  it('shows an added axis with its lines, its centre and the drawing button', async () => {
    expect(await page.locator('[data-button="symmetry"]').count()).toBe(0);
    await page.evaluate(() => {
      const editor = window.__tsrPage!.documents.editor;
      editor.getState().addSymmetryAxis('Symmetry axis');
      const id = Object.keys(editor.getState().project.symmetryAxes ?? {})[0]!;
      editor.getState().editSymmetryAxis(id, { count: 3, center: { x: 10, y: 0 } });
    });
    await expect.poll(() => page.locator('.ss-axis line:not(.ss-axis-hit)').count()).toBe(3);
    expect(await page.locator('.ss-axis-centre').count()).toBe(1);
    expect(await page.locator('[data-button="symmetry"]').count()).toBe(1);
  });

  it('moves the centre by a drag in one undo step, and Escape during a drag keeps it', async () => {
    const before = await axisState();
    const from = await centreOf('.ss-axis-centre');
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + 20, from.y + 10, { steps: 4 });
    await page.mouse.move(from.x + 40, from.y + 25, { steps: 4 });
    await expect.poll(() => page.evaluate(() => window.__tsrPage!.view.getState().symmetryAxisDraft !== null)).toBe(true);
    await shot('1-axis-drag');
    await page.mouse.up();
    const after = await axisState();
    expect(after.past).toBe(before.past + 1);
    expect(after.center!.x).toBeGreaterThan(before.center!.x + 1);
    expect(after.center!.y).toBeGreaterThan(before.center!.y + 1);
    expect(after.view).toMatchObject({ selected: true });
    expect(await page.locator('.ss-axis-angle').count()).toBe(1);

    const again = await centreOf('.ss-axis-centre');
    await page.mouse.move(again.x, again.y);
    await page.mouse.down();
    await page.mouse.move(again.x - 50, again.y, { steps: 4 });
    await page.keyboard.press('Escape');
    await page.mouse.up();
    const kept = await axisState();
    expect(kept.center).toEqual(after.center);
    expect(kept.past).toBe(after.past);
  });

  it('turns mirrored copies on by a tap and switches to the connected shape when held', async () => {
    const button = page.locator('[data-button="symmetry"]');
    await button.click();
    await expect.poll(() => button.getAttribute('data-mode')).toBe('copies');
    expect(await button.getAttribute('aria-label')).toBe('Turn off symmetry drawing: Mirrored copies. Hold to choose the mode');
    const at = await centreOf('[data-button="symmetry"]');
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.waitForTimeout(800);
    await page.mouse.up();
    await expect.poll(() => button.getAttribute('data-mode')).toBe('joined');
    const { view } = await axisState();
    expect(view).toMatchObject({ joined: true, regionAxisCount: 3 });
    expect(Number.isInteger(view!.sector)).toBe(true);
    await shot('2-joined-mode');
  });

  it('edits the selected axis in the panel: the count field, and hiding the axis', async () => {
    await page.evaluate(() => {
      const editor = window.__tsrPage!.documents.editor;
      const id = Object.keys(editor.getState().project.symmetryAxes ?? {})[0]!;
      editor.getState().setSelection([]);
      window.__tsrPage!.view.getState().setSymmetryView(editor.getState().activeTabId, { axisId: id, selected: true });
    });
    const props = page.locator('.sidebar-rail-btn[data-panel="props"]');
    if (!(await props.getAttribute('class'))!.includes('active')) await props.click();
    const count = page.getByRole('textbox', { name: 'Mirror lines' });
    await count.click();
    await page.keyboard.type('6');
    await page.keyboard.press('Enter');
    await expect.poll(() => page.locator('.ss-axis line:not(.ss-axis-hit)').count()).toBe(6);
    expect(await page.locator('.symmetry-panel').innerText()).toContain('The design is repeated in 12 regions around the centre.');
    await shot('3-panel');

    await page.getByRole('button', { name: 'Show or hide axis' }).click();
    await expect.poll(() => page.locator('.ss-axis').count()).toBe(0);
    expect(await page.locator('[data-button="symmetry"]').count()).toBe(1);
  });
});
