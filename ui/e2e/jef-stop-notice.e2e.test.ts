// The notice before machine stops go into a JEF file, in the real window
// through the test host: a design and a stitch-file tab, each with a stop,
// exported from the Export menu to JEF and to all formats. The notice is
// answered once with Export and once with "don't ask again", after which no
// export asks; a cancelled notice writes nothing and frees the menu.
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

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  home = privateHome('tsr-jef-notice-').home;
  fs.mkdirSync(out(), { recursive: true });
  ({ host, page } = await openScriptedWindow(browser, home, answers()));
});
afterEach(() => {
  host?.stop('keep');
  fs.rmSync(home, { recursive: true, force: true });
});

const out = () => path.join(home, 'Out');
const answers = () => path.join(home, 'dialog-answers');
const answerDialogs = (...paths: string[]) => fs.writeFileSync(answers(), paths.map((p) => JSON.stringify(p)).join('\n') + '\n');
const unstamped = (name: string) => name.replace(/^\d{8}-\d{4}_/, '');
const written = () => fs.readdirSync(out()).map(unstamped).sort();
const notice = (on: Page) => on.getByRole('dialog', { name: 'Machine stops in a JEF file' });

// Two running lines of one colour with a machine stop after the first.
async function designWithStop(on: Page): Promise<void> {
  await on.evaluate(() => {
    const { documents } = window.__tsrPage!;
    const state = documents.editor.getState();
    const line = (y: number) => [[-20, y], [20, y]].map(([x, py]) => ({ p: { x, y: py }, hIn: null, hOut: null, smooth: false }));
    const colorId = state.project.palette[0]!.id;
    const running = (id: string, y: number, extra: object) => ({
      id, name: id, path: { subpaths: [{ closed: false, anchors: line(y) }] }, colorId,
      params: documents.core.defaultStitchParams('running'), visible: true, locked: false, ...extra,
    });
    state.commit({ ...state.project, designName: 'Patch', objects: [running('tack', 0, { stopAfter: true }), running('cover', 10, {})] as never });
  });
}

// A stitch-file tab whose one block stops halfway.
async function stitchTabWithStop(on: Page): Promise<void> {
  await on.evaluate(() => {
    const { documents } = window.__tsrPage!;
    const color = { id: 'red', name: 'Red', hex: '#cc2222' };
    const row = (y: number) => Array.from({ length: 20 }, (_, i) => ({ x: i, y, cmd: 'stitch' as const }));
    const stitches = [...row(0), { x: 19, y: 0, cmd: 'stop' as const }, ...row(5)];
    documents.stitchFiles.getState().openDoc({ name: 'badge.dst', sourceFormat: 'dst', palette: [color], blocks: [{ id: 'b0', color, stitches }] } as never);
  });
}

async function exportFrom(on: Page, item: RegExp): Promise<void> {
  await on.locator('.toolbar-menu', { hasText: 'Export' }).first().click();
  await on.getByRole('menuitem', { name: item }).click();
}

const JEF_ITEM = /^JEF\b/;
const ALL_ITEM = /^Export all formats/;

async function exportEnabled(on: Page, item: RegExp): Promise<boolean> {
  await on.locator('.toolbar-menu', { hasText: 'Export' }).first().click();
  const enabled = await on.getByRole('menuitem', { name: item }).isEnabled();
  await on.keyboard.press('Escape');
  return enabled;
}

describe('the JEF stop notice', () => {
  it('stops a design and a stitch-file tab before JEF and all formats; cancel writes nothing, Export writes', async () => {
    await designWithStop(page);
    await exportFrom(page, JEF_ITEM);
    await expect.poll(() => notice(page).isVisible()).toBe(true);
    await notice(page).getByRole('button', { name: 'Cancel', exact: true }).click();
    await expect.poll(() => notice(page).count()).toBe(0);
    expect(written()).toEqual([]);
    expect(await exportEnabled(page, JEF_ITEM)).toBe(true);

    answerDialogs(path.join(out(), 'patch.jef'));
    await exportFrom(page, JEF_ITEM);
    await notice(page).getByRole('button', { name: 'Export', exact: true }).click();
    await expect.poll(written).toEqual(['patch.jef']);

    await stitchTabWithStop(page);
    answerDialogs(path.join(out(), 'badge.jef'));
    await exportFrom(page, JEF_ITEM);
    await notice(page).getByRole('button', { name: 'Export', exact: true }).click();
    await expect.poll(written).toEqual(['badge.jef', 'patch.jef']);
    // The stop comes back from the file as written.
    const stops = await page.evaluate((data) => {
      const plan = window.__tsrPage!.documents.core.openStitchFile('badge.jef', new Uint8Array(data));
      return plan.stitches.filter((c) => c.cmd === 'stop' || c.cmd === 'colorChange').length;
    }, [...fs.readFileSync(path.join(out(), 'badge.jef'))]);
    expect(stops).toBe(1);

    const all = path.join(home, 'All');
    fs.mkdirSync(all);
    answerDialogs(all);
    await exportFrom(page, ALL_ITEM);
    await notice(page).getByRole('button', { name: 'Export', exact: true }).click();
    await expect.poll(() => fs.readdirSync(all).length).toBe(9);
    expect(fs.readdirSync(all).map(unstamped).sort()).toEqual(['badge.bmp', 'badge.dst', 'badge.exp', 'badge.inf', 'badge.jef', 'badge.pes', 'badge.tap', 'badge.vp3', 'badge.xxx']);
    expect(await exportEnabled(page, ALL_ITEM)).toBe(true);
  });

  it('asks no more once told not to, on either road', async () => {
    await designWithStop(page);
    answerDialogs(path.join(out(), 'patch.jef'));
    await exportFrom(page, JEF_ITEM);
    await notice(page).getByRole('button', { name: 'Export and don’t ask again', exact: true }).click();
    await expect.poll(written).toEqual(['patch.jef']);
    expect(await page.evaluate(() => localStorage.getItem('tessaryn.jefStops.hidden'))).toBe('1');

    await stitchTabWithStop(page);
    answerDialogs(path.join(out(), 'badge.jef'));
    await exportFrom(page, JEF_ITEM);
    await expect.poll(written).toEqual(['badge.jef', 'patch.jef']);
    const all = path.join(home, 'All');
    fs.mkdirSync(all);
    answerDialogs(all);
    await exportFrom(page, ALL_ITEM);
    await expect.poll(() => fs.readdirSync(all).length).toBe(9);
    expect(await notice(page).count()).toBe(0);
  });
});
