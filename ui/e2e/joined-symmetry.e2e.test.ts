// Drawing a connected shape on the real page: the region buttons around the
// hoop choose, lock and unlock the drawing region over its shading, and the
// keyboard walks between them. Screenshots go to TSR_JOINED_SHOTS when it is set.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, centreOf, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SHOTS = process.env.TSR_JOINED_SHOTS;

let session: EditorSession;
let page: Page;

const shot = screenshots(() => page, SHOTS);

const region = () =>
  page.evaluate(() => {
    const { editor } = window.__tsrPage!.documents;
    const view = window.__tsrPage!.view.getState().symmetryByTab[editor.getState().activeTabId];
    return { sector: view?.sector, locked: !!view?.regionLocked };
  });

const shownSectors = () => page.$$eval('.ss-joined-zone', (all) => all.map((b) => Number((b as HTMLElement).dataset.sector)));

beforeAll(async () => {
  session = await startEditorSession('tsr-joined-');
  page = await openEditorPage(session.browser, session.host);
  await page.evaluate(() => {
    const { editor } = window.__tsrPage!.documents;
    editor.getState().addSymmetryAxis('Symmetry axis');
    const axisId = Object.keys(editor.getState().project.symmetryAxes ?? {})[0]!;
    editor.getState().editSymmetryAxis(axisId, { count: 2, angleDeg: 0 });
    window.__tsrPage!.view.getState().setSymmetryView(editor.getState().activeTabId, {
      axisId,
      joined: true,
      enabled: false,
      sector: 0,
      regionAxisCount: 2,
      regionLocked: false,
    });
  });
});

afterAll(async () => {
  await session?.close();
});

describe('the regions of a connected shape', () => {
  it('shows four numbered region buttons for two mirror lines over the shaded canvas', async () => {
    await expect.poll(shownSectors).toEqual([0, 1, 2, 3]);
    expect(await page.$$eval('.ss-joined-zone-face', (all) => all.map((f) => f.textContent))).toEqual(['1', '2', '3', '4']);
    expect(await page.locator('.ss-joined-shade').getAttribute('aria-label')).toBe('Active region 1');
    expect(await page.locator('.ss-joined-zone.is-active').getAttribute('aria-label')).toBe('Region 1');
    await shot('1-regions');
  });

  it('chooses a region by a tap, locks it by a second tap and unlocks it when held', async () => {
    await page.click('.ss-joined-zone[data-sector="2"]');
    expect(await region()).toEqual({ sector: 2, locked: false });
    expect(await page.locator('.ss-joined-shade').getAttribute('data-sector')).toBe('2');

    await page.click('.ss-joined-zone[data-sector="2"]');
    expect(await region()).toEqual({ sector: 2, locked: true });
    await expect.poll(shownSectors).toEqual([2]);
    expect(await page.locator('.ss-joined-zone.is-locked').getAttribute('aria-label')).toBe('Region 3 (locked). Hold to unlock');
    await shot('2-locked');

    const at = await centreOf(page, '.ss-joined-zone[data-sector="2"] .ss-joined-zone-face');
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.waitForTimeout(800);
    await page.mouse.up();
    expect(await region()).toEqual({ sector: 2, locked: false });
    await expect.poll(shownSectors).toEqual([0, 1, 2, 3]);
  });

  it('walks the focus along the buttons with the arrow keys, Home and End, without nudging anything', async () => {
    await page.focus('.ss-joined-zone[data-sector="0"]');
    const focused = () => page.evaluate(() => (document.activeElement as HTMLElement | null)?.dataset.sector);
    const steps: [string, string][] = [
      ['ArrowRight', '1'],
      ['ArrowDown', '2'],
      ['ArrowLeft', '1'],
      ['End', '3'],
      ['ArrowRight', '0'],
      ['Home', '0'],
      ['ArrowUp', '3'],
    ];
    for (const [key, expected] of steps) {
      await page.keyboard.press(key);
      expect(await focused()).toBe(expected);
    }
    await page.keyboard.press('Enter');
    expect(await region()).toEqual({ sector: 3, locked: false });
  });
});
