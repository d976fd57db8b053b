// Saving and recovering through the test host, with dialogs answered from
// a file: Save asks once and names the file, Save as writes a new file, a
// restarted program saves to the same file without asking, a file changed
// or removed by another program is written again at its path, a tampered
// file is refused, two windows never write each other's session, and a
// slot file the program cannot read does not stop the start.
import fs from 'node:fs';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type TestHost, launchBrowser, openReportingPage, startTestHost, toastsSeen } from './browser';
import { call, privateHome } from './host-calls';

const testdata = new URL('../../host/documents/testdata/', import.meta.url);
const sealedRose = fs.readFileSync(new URL('rose-project-2026-01.tsr', testdata));

let browser: Browser;
let home: string;
let hosts: TestHost[] = [];

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(() => {
  home = privateHome('tsr-save-road-').home;
});
afterEach(() => {
  for (const host of hosts) host.stop('keep');
  hosts = [];
  fs.rmSync(home, { recursive: true, force: true });
});

const documents = () => path.join(home, 'Documents');
const answers = () => path.join(home, 'dialog-answers');
const asked = () => (fs.existsSync(`${answers()}.asked`) ? fs.readFileSync(`${answers()}.asked`, 'utf8').trim().split('\n').map((line) => JSON.parse(line)) : []);
const answerDialogs = (...paths: (string | null)[]) => fs.writeFileSync(answers(), paths.map((p) => JSON.stringify(p)).join('\n') + '\n');

async function start(args: readonly string[] = []): Promise<TestHost> {
  const host = await startTestHost(args, undefined, { home, env: { TSR_TEST_DIALOG_ANSWERS: answers() } });
  hosts.push(host);
  return host;
}

const openPage = (host: TestHost): Promise<Page> => openReportingPage(browser, host);

const pageState = (page: Page) => page.evaluate(() => window.__tsrPage!.state());

async function addSquare(page: Page, id: string): Promise<void> {
  await page.evaluate((objectId) => {
    const { documents } = window.__tsrPage!;
    const anchors = [[0, 0], [9, 0], [9, 9], [0, 9]].map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false }));
    documents.editor.getState().addObjects([
      { id: objectId, name: objectId, path: { subpaths: [{ closed: true, anchors }] }, colorId: documents.editor.getState().project.palette[0]!.id, params: documents.core.defaultStitchParams('fill'), visible: true, locked: false } as never,
    ]);
  }, id);
}

async function toast(page: Page): Promise<string> {
  await page.waitForSelector('.toast');
  return (await page.textContent('.toast')) ?? '';
}

async function decoded(host: TestHost, file: string): Promise<{ project: { designName: string; objects: { id: string }[] } }> {
  const reply = await call(host, 'document_decode', fs.readFileSync(file));
  expect(reply.kind).toBe('raw');
  return JSON.parse(reply.body.toString('utf8'));
}

const readSlot = async (host: TestHost, slot: string) => (await call(host, 'recovery_read', JSON.stringify({ slot }))).body.toString('utf8');

describe('the save road', () => {
  it('saves, saves as, and after a restart saves to the same file without a dialog', async () => {
    const first = await start();
    const page = await openPage(first);
    await addSquare(page, 'square-1');
    answerDialogs(path.join(documents(), 'Rose'));
    await page.keyboard.press('Control+s');
    // An unnamed design asks for its name first.
    await page.fill('.name-nudge input', 'Rose');
    await page.keyboard.press('Enter');
    expect(await toast(page)).toBe('Rose.tsr saved.');
    // A first save, with nothing remembered, opens in Documents.
    expect(asked()).toEqual([{ dialog: 'save', fileName: 'Rose.tsr', extensions: ['tsr'], directory: documents() }]);
    const rose = path.join(documents(), 'Rose.tsr');
    expect((await decoded(first, rose)).project.designName).toBe('Rose');

    answerDialogs(path.join(documents(), 'Tulip.png'));
    await page.keyboard.press('Control+Shift+S');
    await expect.poll(() => fs.existsSync(path.join(documents(), 'Tulip.tsr'))).toBe(true);
    const tulip = path.join(documents(), 'Tulip.tsr');
    await expect.poll(async () => (await pageState(page)).tabs[0]).toEqual({ name: 'Tulip', objects: 1, filePath: tulip });
    expect((await decoded(first, tulip)).project.designName).toBe('Tulip');
    expect(asked()).toHaveLength(2);

    // The program ends; the next one opens the file it was given and saves it.
    first.stop('keep');
    const second = await start([tulip]);
    const again = await openPage(second);
    await expect.poll(async () => (await pageState(again)).tabs.some((tab) => tab.filePath === tulip)).toBe(true);
    await again.evaluate(() => {
      const { editor } = window.__tsrPage!.documents;
      const tab = editor.getState().tabs.find((id) => id !== editor.getState().activeTabId && editor.getState().sessions[id]?.filePath);
      if (tab) editor.getState().switchTab(tab);
    });
    await addSquare(again, 'square-2');
    // Another program rewrote the file meanwhile: the save still writes there.
    fs.writeFileSync(tulip, '{"kind":"tessaryn-project","version":16,"project":{"designName":"Theirs","objects":[]}}');
    await again.keyboard.press('Control+s');
    expect(await toast(again)).toBe('Tulip.tsr saved.');
    expect(asked()).toHaveLength(2);
    expect((await decoded(second, tulip)).project.objects.map((o) => o.id)).toEqual(['square-1', 'square-2']);

    // Removed by another program: written again at its path, still without asking.
    fs.rmSync(tulip);
    await addSquare(again, 'square-3');
    await again.keyboard.press('Control+s');
    await expect.poll(() => fs.existsSync(tulip)).toBe(true);
    expect(asked()).toHaveLength(2);
  });

  it('refuses a tampered file with its message and opens nothing', async () => {
    const tampered = Buffer.from(sealedRose);
    tampered[tampered.length - 20]! ^= 1;
    const file = path.join(documents(), 'tampered.tsr');
    fs.writeFileSync(file, tampered);
    const host = await start([file]);
    const page = await openPage(host);
    // Said while the page starts: the toast may be gone before the page is ready to be asked.
    await expect.poll(() => toastsSeen(page)).toContain('The project could not be opened: The file is damaged or was changed outside Tessaryn.');
    expect((await pageState(page)).tabs).toHaveLength(1);
  });
});

describe('recovery', () => {
  it('restores the tabs of a session the program left, and a second window never writes the first one’s slots', async () => {
    const host = await start();
    const first = await openPage(host);
    await addSquare(first, 'first-window');
    await expect.poll(() => readSlot(host, 'hemforge.autosave'), { timeout: 10_000 }).toContain('first-window');

    const second = await openPage(host);
    const restored = await pageState(second);
    expect(restored.restored).toBe(true);
    expect(restored.toast).toBe('Open projects were restored.');
    expect(restored.tabs[0]!.objects).toBe(1);

    // The first window's later edit is refused by the host: the second one owns the session now.
    await addSquare(first, 'late-edit');
    await first.waitForTimeout(1500);
    expect(await readSlot(host, 'hemforge.autosave')).not.toContain('late-edit');
    await addSquare(second, 'second-window');
    await expect.poll(() => readSlot(host, 'hemforge.autosave'), { timeout: 10_000 }).toContain('second-window');
    expect(await readSlot(host, 'hemforge.autosave')).not.toContain('late-edit');
  });

  it('marks a restored tab unsaved unless it was stored while it equalled its file', async () => {
    const host = await start();
    const first = await openPage(host);
    await addSquare(first, 'in-the-file');
    answerDialogs(path.join(documents(), 'Rose'));
    await first.keyboard.press('Control+s');
    await first.fill('.name-nudge input', 'Rose');
    await first.keyboard.press('Enter');
    expect(await toast(first)).toBe('Rose.tsr saved.');
    await expect.poll(() => readSlot(host, 'hemforge.autosave'), { timeout: 10_000 }).toContain('"saved":true');

    const second = await openPage(host);
    expect((await pageState(second)).restored).toBe(true);
    await second.waitForSelector('.ss-tab');
    expect(await second.locator('.ss-tab .ss-tab-dirty').count()).toBe(0);
    await addSquare(second, 'only-in-the-window');
    await expect.poll(() => readSlot(host, 'hemforge.autosave'), { timeout: 10_000 }).toContain('only-in-the-window');

    const third = await openPage(host);
    expect((await pageState(third)).tabs[0]!.objects).toBe(2);
    await third.waitForSelector('.ss-tab .ss-tab-dirty');
    expect(await third.getAttribute('.ss-tab .ss-tab-dirty', 'title')).toBe('Unsaved changes');
  });

  it('starts past a slot file it cannot read, keeps that file and notes it in the log', async () => {
    const folder = path.join(home, 'data', 'com.fernwaldstudio.tessaryn', 'recovery-v1');
    fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
    fs.writeFileSync(path.join(folder, 'hemforge.autosave.protected'), sealedRose.subarray(0, 60));
    const host = await start();
    const page = await openPage(host);
    const state = await pageState(page);
    expect([state.restored, state.tabs.length]).toEqual([false, 1]);
    const kept = fs.readdirSync(folder).filter((name) => name.startsWith('hemforge.autosave.protected.unreadable-'));
    expect(kept).toHaveLength(1);
    expect(fs.readFileSync(path.join(folder, kept[0]!))).toEqual(sealedRose.subarray(0, 60));
    const log = fs.readFileSync(path.join(home, 'state', 'com.fernwaldstudio.tessaryn', 'logs', 'tessaryn.log'), 'utf8');
    expect(log).toContain('recovery slot hemforge.autosave ignored (documents.invalid)');
  });
});
