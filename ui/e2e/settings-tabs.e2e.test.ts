// The settings dialog's tabs in Debian's chromium against the test host,
// driven as a person does: the trim distance typed on the machine tab
// changes the trims of an exported file read back through the engine, a
// fill default typed on the stitch tab is what the next drawn rectangle
// gets, and a tab's reset asks in the program's own modal and brings back
// that tab's factory values only.
import fs from 'node:fs';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type TestHost, chooseMenuItem, launchBrowser, openScriptedWindow } from './browser';
import { privateHome } from './host-calls';

let browser: Browser;
let home: string;
let host: TestHost;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  home = privateHome('tsr-settings-tabs-').home;
  ({ host, page } = await openScriptedWindow(browser, home, answers()));
  await page.setViewportSize({ width: 1000, height: 660 });
  // The reporting page reads the terms to their end and accepts them itself.
  await page.locator('.editor-layout').waitFor();
});
afterEach(() => {
  host?.stop('keep');
  fs.rmSync(home, { recursive: true, force: true });
});

const answers = () => path.join(home, 'dialog-answers');
const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('hemforge.settings.v1') ?? '{}'));

async function openTab(tab: string): Promise<void> {
  await chooseMenuItem(page, 'File', 'Settings…');
  await page.getByRole('tab', { name: tab, exact: true }).click();
}

/** Types a value into a labelled number field of the dialog and leaves it. */
async function typeInto(label: string, value: string): Promise<void> {
  const field = page.getByRole('dialog').getByRole('textbox', { name: label, exact: true });
  await field.click();
  await field.fill(value);
  await field.press('Enter');
}

// Two small squares of one colour 12 mm apart: the travel between them is
// longer than the factory trim distance (8 mm) and shorter than 30 mm.
async function drawTwoSquares(): Promise<void> {
  await page.evaluate(() => {
    const { documents } = window.__tsrPage!;
    const state = documents.editor.getState();
    const square = (x: number) => [[x, -2.5], [x + 5, -2.5], [x + 5, 2.5], [x, 2.5]].map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false }));
    const colorId = state.project.palette[0]!.id;
    const object = (id: string, x: number) => ({ id, name: id, path: { subpaths: [{ closed: true, anchors: square(x) }] }, colorId, params: documents.core.defaultStitchParams('fill'), visible: true, locked: false });
    state.commit({ ...state.project, designName: 'Pair', objects: [object('left', -11), object('right', 6)] as never });
  });
}

/** Exports DST through the save dialog and counts the trims of the file as the engine reads it back. */
async function exportedTrims(name: string): Promise<number> {
  const file = path.join(home, `${name}.dst`);
  fs.writeFileSync(answers(), `${JSON.stringify(file)}\n`);
  await page.evaluate(() => window.__tsrPage!.documents.exports.run({ kind: 'format', format: 'dst' } as never));
  await expect.poll(() => fs.existsSync(file) && fs.statSync(file).size > 0).toBe(true);
  const bytes = [...fs.readFileSync(file)];
  return page.evaluate(({ fileName, data }) => {
    const plan = window.__tsrPage!.documents.core.openStitchFile(fileName, new Uint8Array(data));
    return plan.stitches.filter((c) => c.cmd === 'trim').length;
  }, { fileName: path.basename(file), data: bytes });
}

describe('the settings tabs', () => {
  it('a trim distance typed on the machine tab is stored at once and changes the trims of the exported file', async () => {
    await drawTwoSquares();
    const before = await exportedTrims('factory');
    expect(before).toBe(1);
    await openTab('Machine');
    await typeInto('Trim from (mm)', '30');
    await expect.poll(async () => (await stored()).trimThresholdMm).toBe(30);
    // Out of range: the field keeps its bounds.
    await typeInto('Tie stitch length (mm)', '9');
    await expect.poll(async () => (await stored()).tieStitchMm).toBe(2);
    await page.getByRole('dialog').getByRole('button', { name: 'Close', exact: true }).last().click();
    expect(await exportedTrims('far')).toBe(0);
  });

  it('a fill spacing typed on the stitch tab is what the next drawn rectangle gets', async () => {
    await openTab('Stitches');
    await typeInto('Row spacing (mm)', '0.5');
    await expect.poll(async () => (await stored()).fill?.spacingMm).toBe(0.5);
    await page.getByRole('dialog').getByRole('button', { name: 'Close', exact: true }).last().click();
    await page.locator('.ss-canvas-wrap .ss-hoop-frame').waitFor();
    const frame = (await page.locator('.ss-hoop-frame').boundingBox())!;
    const [cx, cy] = [frame.x + frame.width / 2, frame.y + frame.height / 2];
    await page.keyboard.press('5');
    await page.mouse.move(cx - 40, cy - 30);
    await page.mouse.down();
    await page.mouse.move(cx + 40, cy + 30, { steps: 6 });
    await page.mouse.up();
    const params = () => page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects.at(-1)?.params as { mode?: string; spacingMm?: number } | undefined);
    await expect.poll(async () => (await params())?.spacingMm).toBe(0.5);
    expect((await params())?.mode).toBe('fill');
  });

  it('resetting the machine tab asks in the program’s own modal and restores that tab only', async () => {
    await openTab('Machine');
    await typeInto('Trim from (mm)', '20');
    await page.getByRole('dialog').locator('label.checkbox-field').click();
    await page.getByRole('tab', { name: 'Stitches', exact: true }).click();
    await typeInto('Row spacing (mm)', '0.4');
    await page.getByRole('tab', { name: 'Machine', exact: true }).click();
    await expect.poll(async () => (await stored()).badAngle?.enabled).toBe(true);

    page.on('dialog', () => {
      throw new Error('the page asked through the web view’s own dialog');
    });
    await page.getByRole('button', { name: 'Reset to factory settings', exact: true }).click();
    const confirm = page.getByRole('dialog', { name: 'Reset machine settings?' });
    await confirm.waitFor();
    // Cancelling keeps everything.
    await confirm.getByRole('button', { name: 'Cancel', exact: true }).click();
    expect((await stored()).trimThresholdMm).toBe(20);

    await page.getByRole('button', { name: 'Reset to factory settings', exact: true }).click();
    await page.getByRole('dialog', { name: 'Reset machine settings?' }).getByRole('button', { name: 'Reset to factory settings', exact: true }).click();
    await expect.poll(async () => (await stored()).trimThresholdMm).toBe(8);
    const after = await stored();
    expect(after.badAngle).toEqual({ enabled: false, fromDeg: 55, toDeg: 75 });
    expect(after.fill.spacingMm).toBe(0.4);
    expect(await page.getByRole('dialog', { name: 'Settings' }).getByRole('textbox', { name: 'Trim from (mm)', exact: true }).inputValue()).toBe('8');
  });
});
