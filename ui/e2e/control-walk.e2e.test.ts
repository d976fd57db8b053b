// Every control of the window leads somewhere: each toolbar button, each
// entry of the File, Edit, Import and Export menus (in a design tab and in a
// stitch-file tab), each tool-rail and sidebar-rail button is clicked in a
// fresh state, and only the controls of work still to come may answer with
// the "not in this build" toast. The table of those is kept true both ways:
// one that starts working, or stops saying so, fails the walk too.
// TSR_WALK_LOG=1 prints each control with the toasts it raised.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { textsOf } from '../messages/testing/catalogue';
import { type TestHost, launchBrowser, openScriptedWindow, toastsSeen } from './browser';
import { privateHome } from './host-calls';

const en = (key: string) => textsOf('en').get(key)!;
const NOT_AVAILABLE = en('app.notAvailable');

type TabKind = 'design' | 'stitch';

/** The controls whose feature is work still open, by tab, place and label, with that work. */
const LATER: readonly { tab: TabKind; control: string; work: string }[] = [
  ...(['design', 'stitch'] as const).flatMap((tab) => [
    { tab, control: `Import › ${en('toolbar.importImage')}`, work: 'vector files and image import' },
    { tab, control: `Import › ${en('toolbar.importSvg')}`, work: 'vector files and image import' },
    { tab, control: `Import › ${en('toolbar.importDxf')}`, work: 'vector files and image import' },
    { tab, control: `Export › ${en('worksheet.menu')}`, work: 'worksheets and printing' },
    { tab, control: `File › ${en('handoff.title')}`, work: 'sending a design to a device' },
  ]),
  { tab: 'design', control: `tool rail › ${en('tool.text')} (8 / T)`, work: 'lettering: the text dialog' },
];

const MENUS = ['toolbar.file', 'toolbar.edit', 'toolbar.import', 'toolbar.export'].map(en);

let browser: Awaited<ReturnType<typeof launchBrowser>>;
let host: TestHost;
let page: Page;
let home: string;
/** Errors the page threw and did not catch, each with the control it followed. */
const pageErrors: string[] = [];
let walking = '(start)';

beforeAll(async () => {
  browser = await launchBrowser();
  home = privateHome('tsr-control-walk-').home;
  // No scripted answers: every file dialog of the host is cancelled.
  const answers = path.join(home, 'answers.jsonl');
  fs.writeFileSync(answers, '');
  ({ host, page } = await openScriptedWindow(browser, home, answers));
  page.on('pageerror', (error) => pageErrors.push(`${walking}: ${error.message}`));
  await page.setViewportSize({ width: 1000, height: 660 });
  await page.locator('.editor-layout').waitFor({ timeout: 60_000 });
});

afterAll(async () => {
  await browser?.close();
  host?.stop();
  if (home) fs.rmSync(home, { recursive: true, force: true });
});

// Two overlapping squares, both selected, in the only design tab: every
// command of a selection is enabled.
async function freshDesign(): Promise<void> {
  await page.evaluate(() => {
    const { core, editor, stitchFiles } = window.__tsrPage!.documents;
    for (const id of stitchFiles.getState().tabs) stitchFiles.getState().closeTab(id);
    stitchFiles.getState().setActive(null);
    for (const id of editor.getState().tabs) if (id !== editor.getState().activeTabId) editor.getState().closeTab(id);
    const project = core.newProject({});
    const square = (id: string, x: number) => ({
      id,
      name: id,
      path: { subpaths: [{ closed: true, anchors: [[x, -10], [x + 20, -10], [x + 20, 10], [x, 10]].map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false })) }] },
      colorId: project.palette[0]!.id,
      params: core.defaultStitchParams('fill'),
      visible: true,
      locked: false,
    });
    editor.getState().setTool('select');
    editor.getState().loadProject({ ...project, designName: 'Walk', objects: [square('a', -15), square('b', -5)] });
    editor.getState().setSelection(['a', 'b']);
  });
  await page.locator('.ss-canvas-wrap').waitFor();
}

// One stitch file of plain rows, its block selected.
async function freshStitchTab(): Promise<void> {
  await page.evaluate(() => {
    const { stitchFiles } = window.__tsrPage!.documents;
    for (const id of stitchFiles.getState().tabs) stitchFiles.getState().closeTab(id);
    const stitches = Array.from({ length: 21 }, (_, row) => [row % 2 ? 15 : -15, row - 10] as const).flatMap(([x, y]) => [
      { x: -x, y, cmd: 'stitch' as const },
      { x, y, cmd: 'stitch' as const },
    ]);
    stitchFiles.getState().openPlan('rows.dst', 'dst', [{ id: 'rows', color: { id: 'c1', name: 'Blue', hex: '#2a5cc8' }, stitches }]);
    stitchFiles.getState().setSelection([stitchFiles.getState().active()!.doc.blocks[0]!.id]);
  });
  await page.locator('.stitch-file-view').waitFor();
}

async function fresh(tab: TabKind): Promise<void> {
  await (tab === 'design' ? freshDesign() : freshStitchTab());
  await frames();
  const left = await page.evaluate(() => document.querySelector('.modal-backdrop')?.textContent?.slice(0, 160) ?? null);
  if (left !== null) throw new Error(`a fresh ${tab} tab stands under: ${left}`);
}

const frames = () => page.evaluate(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));

// Whatever the click opened is closed again: a dialog, once its module has
// loaded, and menus by Escape, a dialog that ignores it by its close button;
// an export runs to its end first.
async function closeWhatOpened(control: string): Promise<void> {
  await page.waitForFunction(() => window.__tsrPage!.documents.exportPhase.getState().phase === null, undefined, { timeout: 30_000 });
  const dialog = await page.evaluate(() => window.__tsrPage!.shell.getState().dialog?.kind ?? null);
  if (dialog !== null) await page.locator(dialog === 'help' ? '.help-view' : '.modal-backdrop').first().waitFor({ timeout: 30_000 });
  const open = () => page.evaluate(() => window.__tsrPage!.shell.getState().dialog !== null || !!document.querySelector('.modal-backdrop, .menu-popup'));
  for (let i = 0; i < 3 && (await open()); i++) {
    await page.keyboard.press('Escape');
    await frames();
  }
  if (await open()) {
    await page.locator('.modal-close, .help-view .window-bar .btn').first().click({ timeout: 5_000 });
    await frames();
  }
  if (await open()) throw new Error(`${control} left a dialog or menu open`);
}

interface Control {
  readonly name: string;
  /** The note a disabled menu entry carries. */
  readonly note?: string | null;
  /** Clicks the control; false when it stood disabled. */
  click(): Promise<boolean>;
}

/** The buttons under `selector`, named after `place` and their label, each found again by its place in the list. */
async function buttons(place: string, selector: string): Promise<Control[]> {
  const names = await page
    .locator(selector)
    .evaluateAll((all) => all.map((e) => e.getAttribute('aria-label') || e.getAttribute('title') || e.textContent?.trim() || '?'));
  return names.map((label, i) => ({
    name: `${place} › ${label}`,
    async click() {
      const button = page.locator(selector).nth(i);
      if (await button.isDisabled()) return false;
      await button.click();
      return true;
    },
  }));
}

async function menuEntries(menu: string): Promise<Control[]> {
  const open = () => page.locator('.toolbar-menu', { hasText: menu }).first().click();
  await open();
  const entries = await page.locator('.menu-popup [role="menuitem"]').evaluateAll((all) =>
    all.map((e) => ({ label: (e.firstChild?.textContent ?? '').trim(), note: e.querySelector('.menu-note')?.textContent ?? null })),
  );
  await page.keyboard.press('Escape');
  return entries.map(({ label, note }, i) => ({
    name: `${menu} › ${label}`,
    note,
    async click() {
      await open();
      const item = page.locator('.menu-popup [role="menuitem"]').nth(i);
      if (await item.isDisabled()) return false;
      await item.click();
      return true;
    },
  }));
}

async function controlsOf(tab: TabKind): Promise<Control[]> {
  await fresh(tab);
  const menus = [];
  for (const menu of MENUS) menus.push(...(await menuEntries(menu)));
  return [
    ...(await buttons('toolbar', '.toolbar > button:not(.toolbar-menu), .toolbar > * > button.toolbar-btn')),
    ...menus,
    ...(tab === 'design' ? await buttons('tool rail', '.tool-rail button') : []),
    ...(await buttons('sidebar rail', '.sidebar-rail button')),
  ];
}

describe('every control of the window', () => {
  it.each(['design', 'stitch'] as const)('in a %s tab leads somewhere, but for the work still open', async (tab) => {
    const controls = await controlsOf(tab);
    const answered: string[] = [];
    const disabled: string[] = [];
    for (const control of controls) {
      walking = control.name;
      await fresh(tab);
      const before = (await toastsSeen(page)).length;
      const clicked = await control.click();
      await frames();
      const toasts = (await toastsSeen(page)).slice(before);
      if (!clicked) disabled.push(control.name);
      if (toasts.includes(NOT_AVAILABLE) || (!clicked && control.note === NOT_AVAILABLE)) answered.push(control.name);
      if (process.env.TSR_WALK_LOG) process.stderr.write(`${control.name}: ${clicked ? toasts.join(' | ') : '(disabled)'}\n`);
      await closeWhatOpened(control.name);
    }
    const expected = LATER.filter((row) => row.tab === tab).map((row) => row.control);
    // Every control the table names was found and walked.
    expect(expected.filter((name) => !controls.some((c) => c.name === name))).toEqual([]);
    expect({ answered: answered.sort() }).toEqual({ answered: [...expected].sort() });
    // Each place of the window had controls to walk, and most of them were enabled in the fresh state.
    const places = ['toolbar', ...MENUS, ...(tab === 'design' ? ['tool rail'] : []), 'sidebar rail'];
    expect(places.filter((place) => !controls.some((c) => c.name.startsWith(`${place} › `) && !disabled.includes(c.name)))).toEqual([]);
    expect(pageErrors).toEqual([]);
  });
});
