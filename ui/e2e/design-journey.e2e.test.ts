// A design from the File menu to machine files, as a person goes through
// it with the test host's dialogs answered from a file: the direction test
// design is named at the nudge, saved, closed, opened again from the File
// menu and from the recent list, and exported as DST and in all formats;
// every written file opens in our reader with the plan's stitch count.
import fs from 'node:fs';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type TestHost, chooseMenuItem, launchBrowser, openScriptedWindow } from './browser';
import { call, privateHome } from './host-calls';

let browser: Browser;
let home: string;
let host: TestHost;
let page: Page;

const answers = () => path.join(home, 'dialog-answers');
const answerDialogs = (...paths: string[]) => fs.writeFileSync(answers(), paths.map((p) => JSON.stringify(p)).join('\n') + '\n');
const out = () => path.join(home, 'Out');
const saved = () => path.join(home, 'Documents', 'Donut.tsr');
const toastText = () => page.evaluate(() => document.querySelector('.toast')?.textContent ?? '');
const tabNames = () => page.locator('.ss-tab-name').allTextContents();

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  home = privateHome('tsr-journey-').home;
  fs.mkdirSync(out(), { recursive: true });
  fs.mkdirSync(path.dirname(saved()), { recursive: true });
  ({ host, page } = await openScriptedWindow(browser, home, answers()));
});
afterEach(() => {
  host?.stop('keep');
  fs.rmSync(home, { recursive: true, force: true });
});

// The stitch count of the front design's export plan, and of a file read back by our reader.
const plannedStitches = () =>
  page.evaluate(() => {
    const { documents } = window.__tsrPage!;
    return documents.core.compileProjectPlan(documents.editor.getState().project, { tieStitches: true }).stats.stitchCount;
  });
const fileStitches = (file: string) =>
  page.evaluate(
    ({ name, data }) => window.__tsrPage!.documents.core.openStitchFile(name, new Uint8Array(data)).stats.stitchCount,
    { name: path.basename(file), data: [...fs.readFileSync(file)] },
  );

async function closeFrontTab(): Promise<void> {
  await page.locator('.ss-tab.is-active .ss-tab-close').dispatchEvent('pointerdown');
}

// The direction test design, renamed on its tab to the default name, so that saving nudges for a name.
async function directionTestAsNewDesign(): Promise<void> {
  await chooseMenuItem(page, 'File', 'Direction test design');
  await expect.poll(tabNames).toContain('Direction test');
  await expect.poll(toastText).toContain('Direction test created');
  const tab = page.locator('.ss-tab.is-active');
  await tab.click();
  await tab.dblclick();
  const field = page.locator('.ss-tab-name-input');
  await field.fill('Neues Design');
  await field.press('Enter');
  await expect.poll(() => page.locator('.ss-tab.is-active .ss-tab-name').textContent()).toBe('Neues Design');
}

describe('a design from the File menu to the machine', () => {
  it('is named at the nudge, saved, and opens again from the File menu and from the recent list', async () => {
    await directionTestAsNewDesign();
    const objects = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects.length);
    answerDialogs(saved());
    await chooseMenuItem(page, 'File', 'Save');
    await page.fill('.name-nudge input', 'Donut');
    await page.click('.name-nudge .btn-primary');
    await expect.poll(toastText).toBe('Donut.tsr saved.');
    expect(fs.readFileSync(saved()).subarray(0, 7).toString()).toBe('TSRDOC1');

    await closeFrontTab();
    await expect.poll(tabNames).not.toContain('Donut');
    answerDialogs(saved());
    await chooseMenuItem(page, 'File', 'Open…');
    await expect.poll(tabNames).toContain('Donut');
    const opened = await page.evaluate(() => window.__tsrPage!.state().tabs.find((t) => t.name === 'Donut'));
    expect(opened).toMatchObject({ objects, filePath: saved() });

    // Opening the same file again shows its tab instead of a copy.
    answerDialogs(saved());
    await chooseMenuItem(page, 'File', 'Open…');
    await expect.poll(toastText).toContain('Donut');
    expect((await tabNames()).filter((n) => n === 'Donut')).toHaveLength(1);

    await closeFrontTab();
    await expect.poll(tabNames).not.toContain('Donut');
    await chooseMenuItem(page, 'File', 'Donut');
    await expect.poll(tabNames).toContain('Donut');
    await expect.poll(toastText).toBe('“Donut” opened.');
    expect(await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects.length)).toBe(objects);
  });

  it('exports DST and all formats from the Export menu, each file with the plan’s stitch count', async () => {
    await chooseMenuItem(page, 'File', 'Direction test design');
    await expect.poll(tabNames).toContain('Direction test');
    const planned = await plannedStitches();
    expect(planned).toBeGreaterThan(1000);

    // The chosen name's extension follows the format: a DST is never written as "donut.pes".
    answerDialogs(path.join(out(), 'donut.pes'));
    await chooseMenuItem(page, 'Export', 'DST — embroidery file…');
    // The toast names the file written under the typed name, not the proposed one.
    await expect.poll(toastText).toMatch(/(^|[^_\w])donut\.dst exported — [\d,]+ stitches\.$/);
    expect(fs.readdirSync(out())).toEqual(['donut.dst']);
    expect(await fileStitches(path.join(out(), 'donut.dst'))).toBe(planned);
    // The status bar counts what the toast and the file count: ties and travel too.
    const shown = (text: string | null) => Number(/([\d,]+) stitches/.exec(text ?? '')?.[1]?.replace(/,/g, ''));
    expect(shown(await toastText())).toBe(planned);
    await expect.poll(async () => /Stitches\s+([\d,]+)/.exec(await page.locator('.statusbar').innerText())?.[1]?.replace(/,/g, '')).toBe(String(planned));

    const all = path.join(home, 'All');
    fs.mkdirSync(all);
    answerDialogs(all);
    await chooseMenuItem(page, 'Export', 'Export all formats…');
    await expect.poll(() => fs.readdirSync(all).length).toBe(9);
    for (const name of fs.readdirSync(all).filter((n) => /\.(dst|exp|pes|jef|tap)$/.test(n))) {
      expect(await fileStitches(path.join(all, name)), name).toBe(planned);
    }
  });

  it('the host refuses a machine file whose name is no machine format, and writes nothing', async () => {
    answerDialogs(out());
    const reply = await call(host, 'desktop_machine_export', JSON.stringify({ folder: true, files: [{ name: 'donut.txt', data: [1, 2, 3] }] }));
    expect([reply.kind, reply.body.toString()]).toEqual(['error', 'publication.invalid']);
    expect(fs.readdirSync(out())).toEqual([]);
  });
});
