// Real threads on the page behind the test host: a thread picked from a
// chart in the catalogue dialog lands in the design's palette with its
// identity and chart reference; a suggestion taken in the suggestion dialog
// recolours the object that used the old colour, keeps the old colour, and
// the exported PES file, read back by our reader, names the thread.
import fs from 'node:fs';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type TestHost, launchBrowser, openScriptedWindow } from './browser';
import { privateHome } from './host-calls';

let browser: Browser;
let home: string;
let host: TestHost;
let page: Page;

const answers = () => path.join(home, 'dialog-answers');

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  home = privateHome('tsr-threads-').home;
  ({ host, page } = await openScriptedWindow(browser, home, answers()));
  await page.evaluate(() => {
    const { documents } = window.__tsrPage!;
    const state = documents.editor.getState();
    const square = [[-15, -15], [15, -15], [15, 15], [-15, 15]].map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false }));
    const palette = [{ id: 'gold', name: 'Gold', hex: '#eec811' }, ...state.project.palette];
    state.commit({
      ...state.project,
      designName: 'Threads',
      palette,
      objects: [{ id: 'square', name: 'square', path: { subpaths: [{ closed: true, anchors: square }] }, colorId: 'gold', params: documents.core.defaultStitchParams('fill'), visible: true, locked: false }] as never,
    });
  });
  const rail = page.locator('.sidebar-rail-btn[data-panel="design"]');
  if (!(await rail.getAttribute('class'))?.includes('active')) await rail.click();
});
afterEach(() => {
  host?.stop('keep');
  fs.rmSync(home, { recursive: true, force: true });
});

const dialog = () => page.getByRole('dialog');
const palette = () => page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.palette);

describe('thread catalogues in the window', () => {
  it('adds the threads chosen in the catalogue to the palette with their identity and chart', async () => {
    await page.getByRole('button', { name: 'Thread from a catalogue…' }).click();
    await dialog().getByText('Colours in this series: 318').waitFor();
    // Two cards clicked within one task, before the dialog draws again, both count.
    await dialog().locator('.thread-card[data-thread-id="catalog:isacord-40:0020"]').waitFor();
    await dialog().evaluate((d) => {
      for (const code of ['0020', '1876']) d.querySelector<HTMLButtonElement>(`.thread-card[data-thread-id="catalog:isacord-40:${code}"]`)!.click();
    });
    await dialog().getByRole('button', { name: 'Add selected (2)' }).waitFor();
    await dialog().getByLabel('Manufacturer').selectOption('Gunold');
    await dialog().getByText('Colours in this series: 333').waitFor();
    await dialog().getByRole('searchbox').fill('cornsilk');
    await dialog().locator('.thread-card[data-thread-id="catalog:sulky-40:502"]').click();
    await dialog().getByRole('button', { name: 'Add selected (3)' }).click();
    await dialog().waitFor({ state: 'detached' });
    const added = (await palette()).filter((p) => p.id.startsWith('catalog:'));
    expect(added.map((p) => p.id)).toEqual(['catalog:isacord-40:0020', 'catalog:isacord-40:1876', 'catalog:sulky-40:502']);
    expect(added[0]).toEqual({ id: 'catalog:isacord-40:0020', name: '', hex: '#000000', thread: { manufacturer: 'AMANN', series: 'Isacord 40', code: '0020' }, catalogRef: { catalogId: 'isacord-40', entryId: '0020', revision: '35aaa00a6bda' } });
    expect(added[2]).toEqual({ id: 'catalog:sulky-40:502', name: 'Cornsilk', hex: '#efc810', thread: { manufacturer: 'Gunold', series: 'SULKY 40', code: '502' }, catalogRef: { catalogId: 'sulky-40', entryId: '502', revision: '6b14ac50dd67' } });
  });

  it('takes a suggested thread for a used colour, and the exported PES names that thread', async () => {
    await page.getByRole('button', { name: 'Suggest threads…' }).click();
    await dialog().getByLabel('Match with').selectOption('sulky-40');
    const group = dialog().locator('.thread-suggest-group[data-color-id="gold"]');
    // #eec811 is nearest to SULKY 502 Cornsilk (#efc810).
    await group.locator('.thread-card[data-thread-id="catalog:sulky-40:502"]').click();
    await dialog().getByRole('button', { name: 'Apply' }).click();
    await dialog().waitFor({ state: 'detached' });
    const project = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project);
    expect(project.objects[0]!.colorId).toBe('catalog:sulky-40:502');
    expect(project.palette.some((p) => p.id === 'gold')).toBe(true);

    const file = path.join(home, 'threads.pes');
    fs.writeFileSync(answers(), `${JSON.stringify(file)}\n`);
    await page.evaluate(() => window.__tsrPage!.documents.exports.run({ kind: 'format', format: 'pes' } as never));
    await expect.poll(() => fs.existsSync(file) && fs.statSync(file).size > 0).toBe(true);
    const threads = await page.evaluate((data) => {
      const plan = window.__tsrPage!.documents.core.openStitchFile('threads.pes', new Uint8Array(data));
      return plan.threadOrder.map((t) => ({ hex: t.hex, thread: t.thread }));
    }, [...fs.readFileSync(file)]);
    expect(threads).toEqual([{ hex: '#efc810', thread: { manufacturer: 'Gunold', series: 'SULKY 40', code: '502' } }]);
  });
});
