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
const designHoop = () => page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.hoop);
// The drawn hoop's proportions: a fit after the change keeps its size on screen near the same.
const frameAspect = async () => {
  const box = (await page.locator('.ss-hoop-frame').boundingBox())!;
  return Math.round((box.width / box.height) * 100) / 100;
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
    expect(await dialog().getByText(`Current hoop: ${await hoopButton().textContent()}`).count()).toBe(1);
    expect(await dialog().getByRole('radio', { checked: true }).count()).toBe(1);
    expect(await dialog().getByRole('radio', { name: '100 × 100 mm (bernette S)' }).isChecked()).toBe(true);
    await dialog().getByRole('radio', { name: '50 × 70 mm (Mini)' }).check();
    await dialog().getByRole('button', { name: 'Cancel' }).click();
    await dialog().waitFor({ state: 'detached' });
    expect(await designHoop()).toEqual(before);
  });

  it('puts a listed hoop on the canvas, the status bar and the export’s hoop check', async () => {
    expect(await frameAspect()).toBe(1);
    expect(await tooLarge()).toBe(0);
    const undoSteps = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().past.length);

    await chooseHoop('50 × 70 mm (Mini)');
    expect(await designHoop()).toEqual({ name: 'Mini (50 × 70 mm)', widthMm: 50, heightMm: 70 });
    expect(await page.evaluate(() => window.__tsrPage!.documents.editor.getState().past.length)).toBe(undoSteps + 1);
    await expect.poll(() => hoopButton().textContent()).toBe('50 × 70 mm (Mini)');
    await expect.poll(frameAspect).toBe(0.71);
    await expect.poll(tooLarge).toBe(1);

    // The export asks before it writes a design larger than the new hoop, and names it.
    answerDialogs(path.join(out(), 'small.jef'));
    await chooseMenuItem(page, 'Export', 'JEF — Janome…');
    await dialog().getByText('The design exceeds the selected hoop (Mini (50 × 70 mm)). Export anyway?').waitFor();
    await dialog().getByRole('button', { name: 'Cancel' }).click();
    expect(fs.readdirSync(out())).toEqual([]);
  });

  it('applies a custom size that the export accepts and the saved design keeps', async () => {
    await chooseHoop('Custom size', { width: 300, height: 200 });
    const custom = { name: 'Custom (300 × 200 mm)', widthMm: 300, heightMm: 200 };
    expect(await designHoop()).toEqual(custom);
    await expect.poll(() => hoopButton().textContent()).toBe('Custom (300 × 200 mm)');
    await expect.poll(frameAspect).toBe(1.5);

    // Within the hoop, the export writes at once; the file reads back with the plan's stitches.
    answerDialogs(path.join(out(), 'wide.jef'));
    await chooseMenuItem(page, 'Export', 'JEF — Janome…');
    await expect.poll(() => fs.readdirSync(out())).toEqual(['wide.jef']);
    const stitches = await page.evaluate(
      (data) => window.__tsrPage!.documents.core.openStitchFile('wide.jef', new Uint8Array(data)).stats.stitchCount,
      [...fs.readFileSync(path.join(out(), 'wide.jef'))],
    );
    expect(stitches).toBeGreaterThan(1000);

    const saved = path.join(home, 'Documents', 'Wide.tsr');
    answerDialogs(saved);
    await chooseMenuItem(page, 'File', 'Save');
    await expect.poll(toastText).toBe('Wide.tsr saved.');
    await page.locator('.ss-tab.is-active .ss-tab-close').dispatchEvent('pointerdown');
    await expect.poll(tabNames).not.toContain('Direction test');
    answerDialogs(saved);
    await chooseMenuItem(page, 'File', 'Open…');
    await expect.poll(tabNames).toContain('Direction test');
    expect(await designHoop()).toEqual(custom);
    await expect.poll(() => hoopButton().textContent()).toBe('Custom (300 × 200 mm)');
    // The reopened design's hoop opens the dialog on its custom size.
    await hoopButton().click();
    expect(await dialog().getByRole('radio', { name: 'Custom size' }).isChecked()).toBe(true);
    expect(await dialog().getByRole('textbox', { name: 'Width' }).inputValue()).toMatch(/^300/);
  });
});
