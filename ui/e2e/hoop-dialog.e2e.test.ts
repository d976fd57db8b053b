// Choosing a design's hoop in the real window, as a person does it: the
// toolbar's hoop button opens the dialog on the design's hoop; a listed hoop
// or a custom size, once applied, is the hoop the canvas draws, the status
// bar measures against, the export checks the design against, and the
// saved file keeps.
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

const answers = () => path.join(home, 'dialog-answers');
const answerDialogs = (...paths: string[]) => fs.writeFileSync(answers(), paths.map((p) => JSON.stringify(p)).join('\n') + '\n');
const out = () => path.join(home, 'Out');
const toastText = () => page.evaluate(() => document.querySelector('.toast')?.textContent ?? '');
const tabNames = () => page.locator('.ss-tab-name').allTextContents();
const dialog = () => page.getByRole('dialog');
const hoopButton = () => page.locator('.toolbar .hoop-btn');
const hoopButtonText = () => hoopButton().locator('span').textContent();
const designHoop = () => page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.hoop);
// The drawn hoop's proportions: a fit after the change keeps its size on screen near the same.
const frameAspect = async () => {
  const box = (await page.locator('.ss-hoop-frame').boundingBox())!;
  return box.width / box.height;
};
const tooLarge = () => page.locator('.statusbar').getByText('Larger than the hoop').count();

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  home = privateHome('tsr-hoop-').home;
  fs.mkdirSync(out(), { recursive: true });
  fs.mkdirSync(path.join(home, 'Documents'), { recursive: true });
  ({ host, page } = await openScriptedWindow(browser, home, answers()));
  await chooseMenuItem(page, 'File', 'Direction test design');
  await expect.poll(tabNames).toContain('Direction test');
  // One hoop at a time: the status bar then measures the design against that hoop.
  await page.evaluate(() => window.__tsrPage!.documents.view.getState().setMultiHoop({ enabled: false }));
});
afterEach(() => {
  host?.stop('keep');
  fs.rmSync(home, { recursive: true, force: true });
});

async function chooseHoop(row: string, custom?: { width: number; height: number }): Promise<void> {
  await hoopButton().click();
  await dialog().getByRole('heading', { name: 'Choose hoop' }).waitFor();
  // The fields of a custom size show while that row is chosen.
  await dialog().getByRole('radio', { name: row }).check();
  if (custom) {
    for (const [label, value] of [['Width', custom.width], ['Height', custom.height]] as const) {
      const field = dialog().getByRole('textbox', { name: label });
      await field.fill(String(value));
      await field.press('Enter');
    }
  }
  await dialog().getByRole('button', { name: 'Apply' }).click();
  await dialog().waitFor({ state: 'detached' });
}

describe('the hoop dialog', () => {
  it('opens on the design’s hoop and changes nothing on cancel', async () => {
    const before = await designHoop();
    await hoopButton().click();
    await dialog().getByText('Current hoop: 100 × 100 mm (bernette S)').waitFor();
    expect(await dialog().getByRole('radio', { checked: true }).count()).toBe(1);
    expect(await dialog().getByRole('radio', { name: '100 × 100 mm (bernette S)' }).isChecked()).toBe(true);
    await dialog().getByRole('radio', { name: '50 × 70 mm (Mini)' }).check();
    await dialog().getByRole('button', { name: 'Cancel' }).click();
    await dialog().waitFor({ state: 'detached' });
    expect(await designHoop()).toEqual(before);
  });

  it('puts a listed hoop on the canvas and the toolbar, and a small custom one on the status bar and the export’s hoop check', async () => {
    expect(await frameAspect()).toBeCloseTo(1, 1);
    const undoSteps = () => page.evaluate(() => window.__tsrPage!.documents.editor.getState().past.length);
    const before = await undoSteps();

    await chooseHoop('50 × 70 mm (Mini)');
    expect(await designHoop()).toEqual({ name: 'Mini (50 × 70 mm)', widthMm: 50, heightMm: 70 });
    expect(await undoSteps()).toBe(before + 1);
    await expect.poll(hoopButtonText).toBe('50 × 70 mm (Mini)');
    await expect.poll(frameAspect).toBeCloseTo(50 / 70, 1);
    // The ring of the direction test design is 49.6 mm across: it fits.
    expect(await tooLarge()).toBe(0);

    await chooseHoop('Custom size', { width: 40, height: 40 });
    expect(await designHoop()).toEqual({ name: 'Custom (40 × 40 mm)', widthMm: 40, heightMm: 40 });
    await expect.poll(tooLarge).toBe(1);
    // The export asks before it writes a design larger than the new hoop, and names it.
    answerDialogs(path.join(out(), 'small.jef'));
    await chooseMenuItem(page, 'Export', 'JEF — Janome…');
    await dialog().getByText('The design exceeds the selected hoop (Custom (40 × 40 mm)). Export anyway?').waitFor();
    await dialog().getByRole('button', { name: 'Cancel' }).click();
    expect(fs.readdirSync(out())).toEqual([]);
  });

  it('applies a custom size that the export accepts and the saved design keeps', async () => {
    await chooseHoop('Custom size', { width: 300, height: 200 });
    const custom = { name: 'Custom (300 × 200 mm)', widthMm: 300, heightMm: 200 };
    expect(await designHoop()).toEqual(custom);
    await expect.poll(hoopButtonText).toBe('300 × 200 mm (Custom)');
    await expect.poll(frameAspect).toBeCloseTo(1.5, 1);

    // Within the hoop, the export writes at once; the file reads back with the plan's stitches.
    answerDialogs(path.join(out(), 'wide.jef'));
    await chooseMenuItem(page, 'Export', 'JEF — Janome…');
    await expect.poll(() => fs.readdirSync(out())).toEqual(['wide.jef']);
    const stitches = await page.evaluate(
      (data) => window.__tsrPage!.documents.core.openStitchFile('wide.jef', new Uint8Array(data)).stats.stitchCount,
      [...fs.readFileSync(path.join(out(), 'wide.jef'))],
    );
    expect(stitches).toBeGreaterThan(1000);

    const saved = path.join(home, 'Documents', 'Direction test.tsr');
    answerDialogs(saved);
    await chooseMenuItem(page, 'File', 'Save');
    await expect.poll(toastText).toBe('Direction test.tsr saved.');
    expect(fs.existsSync(saved)).toBe(true);
    await page.locator('.ss-tab.is-active .ss-tab-close').dispatchEvent('pointerdown');
    await expect.poll(tabNames).not.toContain('Direction test');
    answerDialogs(saved);
    await chooseMenuItem(page, 'File', 'Open…');
    await expect.poll(tabNames).toContain('Direction test');
    expect(await designHoop()).toEqual(custom);
    await expect.poll(hoopButtonText).toBe('300 × 200 mm (Custom)');
    // The reopened design's hoop opens the dialog on its custom size.
    await hoopButton().click();
    await dialog().getByRole('radio', { name: 'Custom size' }).waitFor();
    expect(await dialog().getByRole('radio', { name: 'Custom size' }).isChecked()).toBe(true);
    expect(await dialog().getByRole('textbox', { name: 'Width' }).inputValue()).toMatch(/^300/);
  });
});
