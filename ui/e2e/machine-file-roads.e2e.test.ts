// Machine files open by every road the window has, on the real page behind
// the test host: named at launch (the road of a second launch too), chosen
// in File → Open, sent with the window event "tsr:open-paths", and dropped on
// the canvas. (The recent list holds designs only, never a machine file.) Each road opens a DST with the colours of the thread list
// beside it or dropped with it, a PES, a JEF and a TAP into stitch-file tabs,
// bound to their files when they came by path; a damaged DST says so.
import fs from 'node:fs';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type TestHost, chooseMenuItem, launchBrowser, openReportingPage, startTestHost, toastsSeen } from './browser';
import { privateHome } from './host-calls';

const samples = new URL('../../core/tests/data/machine-files/', import.meta.url);
const sample = (name: string) => fs.readFileSync(new URL(name, samples));
// Our names for files other programs wrote; the thread list is the DST's by its name alone.
const FILES: Record<string, Buffer> = {
  'rose.dst': sample('random1-me.dst'),
  'rose.inf': sample('random1-me.inf'),
  'tulip.pes': sample('random1-ew.pes'),
  'lily.jef': sample('random1-janome.jef'),
  'iris.tap': sample('random1-me.tap'),
  'broken.dst': Buffer.alloc(40, 0x20),
};
const DESIGNS = ['rose.dst', 'tulip.pes', 'lily.jef', 'iris.tap'];
const DAMAGED = 'The stitch file could not be read: DST: file shorter than the 512-byte header';

let browser: Browser;
let home: string;
let host: TestHost;
let page: Page;

// The same files in a folder a road of its own, so that no road finds another road's tab open.
function folderOfFiles(name: string): string {
  const folder = path.join(fs.realpathSync(home), name);
  fs.mkdirSync(folder);
  for (const [file, bytes] of Object.entries(FILES)) fs.writeFileSync(path.join(folder, file), bytes);
  return folder;
}

const answers = () => path.join(home, 'dialog-answers');

beforeAll(async () => {
  browser = await launchBrowser();
  home = privateHome('tsr-machine-roads-').home;
  host = await startTestHost([], undefined, { home, env: { TSR_TEST_DIALOG_ANSWERS: answers() } });
  page = await openReportingPage(browser, host);
});

afterAll(async () => {
  await browser?.close();
  host?.stop('keep');
  if (home) fs.rmSync(home, { recursive: true, force: true });
});

interface ShownTab {
  name: string;
  sourceFormat: string;
  filePath: string | null;
  stitches: number;
  colours: string[];
}

const stitchTabs = (on: Page = page): Promise<ShownTab[]> =>
  on.evaluate(() => {
    const files = window.__tsrPage!.documents.stitchFiles.getState();
    return files.tabs.map((id) => {
      const { doc, filePath } = files.docs[id]!;
      const stitches = doc.blocks.reduce((n, b) => n + b.stitches.filter((s) => s.cmd === 'stitch').length, 0);
      return { name: doc.name, sourceFormat: doc.sourceFormat, filePath: filePath ?? null, stitches, colours: doc.blocks.map((b) => b.color.hex) };
    });
  });

// What our reader makes of a file, with or without the thread list.
const readBack = (name: string, inf: boolean) =>
  page.evaluate(
    ({ name, bytes, inf }) => {
      const plan = window.__tsrPage!.documents.core.openStitchFile(name, new Uint8Array(bytes), inf ? new Uint8Array(inf) : null, 600);
      return { stitches: plan.stats.stitchCount, colours: plan.threadOrder.map((t) => t.hex) };
    },
    { name, bytes: [...FILES[name]!], inf: inf ? [...FILES['rose.inf']!] : null },
  );

const closeStitchTabs = () =>
  page.evaluate(() => {
    const files = window.__tsrPage!.documents.stitchFiles;
    for (const id of [...files.getState().tabs]) files.getState().closeTab(id);
  });

/** The four designs opened by one road: bound to `folder`'s files, or to none for a drop. */
async function expectOpened(folder: string | null): Promise<void> {
  await expect.poll(async () => (await stitchTabs()).map((t) => t.name).sort()).toEqual([...DESIGNS].sort());
  const tabs = await stitchTabs();
  for (const name of DESIGNS) {
    const tab = tabs.find((t) => t.name === name)!;
    const expected = await readBack(name, name === 'rose.dst');
    expect(tab.filePath, name).toBe(folder === null ? null : path.join(folder, name));
    expect(tab.sourceFormat).toBe(path.extname(name).slice(1));
    expect(tab.stitches, name).toBe(expected.stitches);
    expect(tab.stitches, name).toBeGreaterThan(10);
    if (name === 'rose.dst') {
      // The thread list's colours, not the display colours a DST alone gets.
      expect(tab.colours).toEqual(expected.colours.slice(0, tab.colours.length));
      expect(tab.colours).not.toEqual((await readBack(name, false)).colours.slice(0, tab.colours.length));
    }
  }
  await expect.poll(() => toastsSeen(page)).toContain(DAMAGED);
}

async function forgetToasts(): Promise<void> {
  await page.evaluate(() => (window as unknown as { __toastsSeen: string[] }).__toastsSeen.splice(0));
}

describe('machine files', () => {
  // Several at one launch, as a second launch also queues them: every one reaches the window.
  it('named at launch open in tabs bound to their files, and a damaged one says why it cannot', async () => {
    const folder = folderOfFiles('Launched');
    const names = [...DESIGNS, 'broken.dst'];
    const launched = await startTestHost(names.map((name) => path.join(folder, name)), undefined, { home: privateHome('tsr-launch-').home });
    try {
      const window = await openReportingPage(browser, launched);
      await expect.poll(async () => (await stitchTabs(window)).map((t) => t.name)).toEqual(DESIGNS);
      await expect.poll(() => toastsSeen(window)).toContain(DAMAGED);
      for (const tab of await stitchTabs(window)) {
        const expected = await readBack(tab.name, tab.name === 'rose.dst');
        expect(tab).toMatchObject({ filePath: path.join(folder, tab.name), stitches: expected.stitches });
        if (tab.name === 'rose.dst') expect(tab.colours).toEqual(expected.colours.slice(0, tab.colours.length));
      }
    } finally {
      launched.stop();
    }
  });

  it('chosen in File → Open open in tabs bound to the chosen files, the DST in its thread list’s colours', async () => {
    const chosen = folderOfFiles('Chosen');
    for (const name of [...DESIGNS, 'broken.dst']) {
      fs.writeFileSync(answers(), JSON.stringify(path.join(chosen, name)) + '\n');
      const before = (await stitchTabs()).length + (await toastsSeen(page)).length;
      await chooseMenuItem(page, 'File', 'Open…');
      await expect.poll(async () => (await stitchTabs()).length + (await toastsSeen(page)).length).toBeGreaterThan(before);
    }
    await expectOpened(chosen);
    expect(await toastsSeen(page)).toEqual([DAMAGED]);
  });

  it('sent with "tsr:open-paths" open the same way, and a path already open shows its tab', async () => {
    await closeStitchTabs();
    await forgetToasts();
    // The paths the user chose above; the host reads no other.
    const paths = [...DESIGNS, 'broken.dst'].map((name) => path.join(fs.realpathSync(home), 'Chosen', name));
    await page.evaluate((detail) => window.dispatchEvent(new CustomEvent('tsr:open-paths', { detail })), paths);
    await expectOpened(path.dirname(paths[0]!));

    await page.evaluate((detail) => window.dispatchEvent(new CustomEvent('tsr:open-paths', { detail })), [paths[1]]);
    await expect.poll(() => toastsSeen(page)).toContain('“tulip.pes” is already open.');
    expect(await stitchTabs()).toHaveLength(DESIGNS.length);
    expect(await page.evaluate(() => window.__tsrPage!.documents.stitchFiles.getState().active()!.filePath)).toBe(paths[1]);
  });

  it('dropped on the canvas open in tabs of no file, the DST with the thread list dropped beside it', async () => {
    await closeStitchTabs();
    await forgetToasts();
    await page.evaluate((files) => {
      const target = document.querySelector('.ss-canvas-wrap, .stitch-file-view')!;
      const data = new DataTransfer();
      for (const [name, bytes] of files) data.items.add(new File([new Uint8Array(bytes)], name));
      for (const type of ['dragenter', 'dragover', 'drop']) target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    }, Object.entries(FILES).map(([name, bytes]) => [name, [...bytes]] as const));
    await expectOpened(null);
    // The thread list went with its design and was not opened by itself.
    expect(await toastsSeen(page)).toEqual([DAMAGED]);
  });
});
