// The design check panel in the served page: two fills stacked on one spot
// give a finding; clicking it selects the later fill and pings its spot,
// and the rail's check button turns to a warning; two fills side by side
// give none, and the button turns to all clear.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, openEditorPage, startEditorSession } from './editor-page';

const SETTLE_MS = 120_000;
const CHECK_BUTTON = '.sidebar-rail-btn[data-panel="check"]';

/** Opens a design of two 20 mm fills, the second wholly on the first or beside it. */
function openStacked(page: Page, name: string, stacked: boolean): Promise<void> {
  return page.evaluate(
    ({ name, stacked }) => {
      const { documents, view } = window.__tsrPage!;
      view.getState().setLiveCalc(true);
      const editor = documents.editor.getState();
      const a = (x: number, y: number) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
      const square = (x: number) => ({ subpaths: [{ closed: true, anchors: [a(x, -10), a(x + 20, -10), a(x + 20, 10), a(x, 10)] }] });
      const fill = documents.core.defaultStitchParams('fill');
      const colorId = editor.project.palette[0]!.id;
      const object = (id: string, x: number) => ({ id, name: id, path: square(x), colorId, params: fill, visible: true, locked: false });
      const objects = [object('Lower', -10), object('Upper', stacked ? -10 : 20)];
      editor.openProjectInNewTab({ ...editor.project, designName: name, objects: objects as never });
    },
    { name, stacked },
  );
}

describe('the design check panel', () => {
  let session: EditorSession;
  let page: Page;

  beforeAll(async () => {
    session = await startEditorSession('check-panel');
    page = await openEditorPage(session.browser, session.host);
  });

  afterAll(async () => {
    await session?.close();
  });

  it('lists a finding for two stacked fills; a click selects the upper fill and pings its spot', async () => {
    await openStacked(page, 'Stacked', true);
    await page.click(CHECK_BUTTON);
    const finding = page.locator('.check-panel .problem.problem-warn', { hasText: 'sits on top of another object' });
    await finding.waitFor({ timeout: SETTLE_MS });
    await expect.poll(() => page.locator(CHECK_BUTTON).getAttribute('class')).toContain('is-warn');
    expect(await page.locator(CHECK_BUTTON).getAttribute('title')).toMatch(/^Findings: \d+$/);
    await finding.click();
    const picked = await page.evaluate(() => {
      const { documents } = window.__tsrPage!;
      return { selection: documents.editor.getState().selection, flash: documents.heat.getState().flash !== null };
    });
    expect(picked).toEqual({ selection: ['Upper'], flash: true });
    expect(await page.evaluate(() => window.__tsrPage!.documents.heat.getState().panelOpen)).toBe(true);
  });

  it('says so when nothing is found, and the check button turns to all clear', async () => {
    await openStacked(page, 'Apart', false);
    await page.locator('.check-panel .check-status.is-clear', { hasText: 'No problems found.' }).waitFor({ timeout: SETTLE_MS });
    await expect.poll(() => page.locator(CHECK_BUTTON).getAttribute('class')).toContain('is-ok');
  });
});
