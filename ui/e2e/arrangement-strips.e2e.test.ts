// The arrangement strips and the calculation pause on the real page behind
// the test host: the properties panel opens the rows-and-columns strip,
// whose copies stand on the canvas as the counts change and become objects
// in one undo step; the object list's Spread opens the spread strip, whose
// moved shapes follow the amount and whose Cancel changes nothing; the pause
// switch stands in the toolbar only while the settings show it, and hiding
// it resumes calculation. Screenshots go to TSR_STRIP_SHOTS when it is set.
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { textsOf } from '../messages/testing/catalogue';
import { chooseMenuItem } from './browser';
import { type EditorSession, dropDesign, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SAMPLE = fs.readFileSync(new URL('./fixtures/canvas-sample.tsr', import.meta.url));
const en = (key: string) => textsOf('en').get(key)!;

let session: EditorSession;
let page: Page;
const shot = screenshots(() => page, process.env.TSR_STRIP_SHOTS);

const select = (ids: string[]) => page.evaluate((ids) => window.__tsrPage!.documents.editor.getState().setSelection(ids), ids);
const design = () =>
  page.evaluate(() => {
    const state = window.__tsrPage!.documents.editor.getState();
    return { ids: state.project.objects.map((o) => o.id), past: state.past.length, json: JSON.stringify(state.project.objects) };
  });
const linearStrip = () => page.locator('[data-section="linear-arrangement-strip"]');
const spreadStrip = () => page.locator('[data-section="spread-strip"]');

/** Brings a sidebar panel up; a press on the rail button of the panel already shown would fold it away. */
async function showPanel(id: string): Promise<void> {
  if ((await page.locator(`.sidebar-panel-body[data-panel-body="${id}"]`).count()) === 0) await page.locator(`.sidebar-rail-btn[data-panel="${id}"]`).click();
  await page.locator(`.sidebar-panel-body[data-panel-body="${id}"]`).waitFor();
}

async function typeInto(strip: ReturnType<Page['locator']>, label: string, text: string): Promise<void> {
  const input = strip.getByRole('textbox', { name: label, exact: true });
  await input.click();
  await input.fill(text);
  await input.press('Enter');
}

beforeAll(async () => {
  session = await startEditorSession('tsr-strips-');
  page = await openEditorPage(session.browser, session.host);
  await dropDesign(page, SAMPLE, 'canvas-sample.tsr', 'Canvas sample');
});

afterAll(async () => {
  await session?.close();
});

describe('the rows-and-columns strip', () => {
  it('opens from the properties panel, previews three copies, arranges them in one step and undoes', async () => {
    await select(['fill']);
    await showPanel('props');
    await page.getByRole('button', { name: en('linear.title'), exact: true }).click();
    await linearStrip().waitFor();
    // The default is two positions: one copy beside the original.
    expect(await page.locator('.ss-linear-preview use').count()).toBe(1);

    await typeInto(linearStrip(), en('linear.countX'), '3');
    await typeInto(linearStrip(), en('linear.gapX'), '4');
    await expect.poll(() => page.locator('.ss-linear-preview use').count()).toBe(2);
    expect(await linearStrip().getByRole('status').innerText()).toMatch(/^Positions: 3 · /);
    await shot('linear-strip');

    const before = await design();
    await linearStrip().getByRole('button', { name: en('linear.apply'), exact: true }).click();
    await expect.poll(() => linearStrip().count()).toBe(0);
    const after = await design();
    expect(after.ids.length).toBe(before.ids.length + 2);
    expect(after.past).toBe(before.past + 1);
    expect(await page.locator('.ss-linear-preview').count()).toBe(0);

    await page.getByRole('button', { name: en('toolbar.undoTitle'), exact: true }).click();
    await expect.poll(async () => (await design()).ids).toEqual(before.ids);
  });

  it('closes on Cancel and on Escape without touching the design', async () => {
    await select(['fill']);
    const before = await design();
    for (const close of [
      () => linearStrip().getByRole('button', { name: en('common.cancel'), exact: true }).click(),
      () => page.keyboard.press('Escape'),
    ]) {
      await page.getByRole('button', { name: en('linear.title'), exact: true }).click();
      await linearStrip().waitFor();
      await typeInto(linearStrip(), en('linear.countY'), '2');
      // Escape in a field belongs to the field; the strip hears it once the field is left.
      await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      await close();
      await expect.poll(() => linearStrip().count()).toBe(0);
      expect(await design()).toEqual(before);
    }
  });
});

describe('the spread strip', () => {
  it('opens from the object list, moves the units as the amount changes, and Cancel leaves them', async () => {
    await select(['fill', 'satin']);
    await showPanel('objects');
    await page.getByRole('button', { name: en('spread.title'), exact: true }).click();
    await spreadStrip().waitFor();
    expect(await spreadStrip().getByRole('status').innerText()).toBe('Units: 2');
    expect(await page.locator('.ss-spread-preview [data-object-id]').count()).toBe(0);

    await typeInto(spreadStrip(), en('spread.amount'), '40');
    await expect.poll(() => page.locator('.ss-spread-preview [data-object-id]').count()).toBe(2);
    await shot('spread-strip');

    const before = await design();
    await spreadStrip().getByRole('button', { name: en('common.cancel'), exact: true }).click();
    await expect.poll(() => spreadStrip().count()).toBe(0);
    expect(await design()).toEqual(before);
    expect(await page.locator('.ss-spread-preview').count()).toBe(0);
  });

  it('spreads in one undo step', async () => {
    await select(['fill', 'satin']);
    await page.getByRole('button', { name: en('spread.title'), exact: true }).click();
    await spreadStrip().waitFor();
    await typeInto(spreadStrip(), en('spread.amount'), '40');
    const before = await design();
    await spreadStrip().getByRole('button', { name: en('spread.apply'), exact: true }).click();
    await expect.poll(() => spreadStrip().count()).toBe(0);
    const after = await design();
    expect(after.past).toBe(before.past + 1);
    expect(after.json).not.toBe(before.json);
  });
});

describe('the calculation pause', () => {
  const pauseButton = () => page.locator('.toolbar-pause');
  const liveCalc = () => page.evaluate(() => window.__tsrPage!.view.getState().liveCalc);

  async function flipSetting(): Promise<void> {
    await chooseMenuItem(page, en('toolbar.file'), en('settings.menu'));
    await page.getByRole('switch', { name: en('settings.showCalcPause') }).click();
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
  }

  it('stands in the toolbar only while the settings show it, and hiding it resumes calculation', async () => {
    expect(await pauseButton().count()).toBe(0);
    await flipSetting();
    await pauseButton().waitFor();
    await pauseButton().click();
    await expect.poll(liveCalc).toBe(false);
    expect(await pauseButton().getAttribute('aria-pressed')).toBe('true');

    await flipSetting();
    await expect.poll(() => pauseButton().count()).toBe(0);
    await expect.poll(liveCalc).toBe(true);
  });
});
