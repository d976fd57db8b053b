// The design's palette on the real page behind the test host: a thread
// picked from a catalogue joins the palette, takes over a used colour and
// reaches an exported PES file's thread list with its maker, series and
// code; a row swiped to the left, or given the Delete key, shows its delete
// button, and each change is one undo step; templates saved from a design
// come back through the template picker; the settings' template editor
// saves an edit, and refuses one over a template another window changed.
// Screenshots go to TSR_PALETTE_SHOTS when it is set.
import fs from 'node:fs';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type TestHost, chooseMenuItem, launchBrowser, openScriptedWindow } from './browser';
import { screenshots } from './editor-page';
import { privateHome } from './host-calls';

let browser: Browser;
let home: string;
let host: TestHost;
let page: Page;
const shot = screenshots(() => page, process.env.TSR_PALETTE_SHOTS);

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  home = privateHome('tsr-palette-').home;
  ({ host, page } = await openScriptedWindow(browser, home, answers()));
  await drawSquare(page);
  await openPanel('design');
});
afterEach(() => {
  host?.stop('keep');
  fs.rmSync(home, { recursive: true, force: true });
});

const answers = () => path.join(home, 'dialog-answers');

async function openPanel(id: string): Promise<void> {
  const button = page.locator(`.sidebar-rail-btn[data-panel="${id}"]`);
  if ((await button.getAttribute('aria-pressed')) !== 'true') await button.click();
  await page.locator(`.sidebar-panel-body[data-panel-body="${id}"]`).waitFor();
}

// One filled square in the palette's first colour.
async function drawSquare(on: Page): Promise<void> {
  await on.evaluate(() => {
    const { documents } = window.__tsrPage!;
    const state = documents.editor.getState();
    const square = [[-15, -15], [15, -15], [15, 15], [-15, 15]].map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false }));
    state.commit({
      ...state.project,
      designName: 'Square',
      objects: [
        { id: 'square', name: 'square', path: { subpaths: [{ closed: true, anchors: square }] }, colorId: state.project.palette[0]!.id, params: documents.core.defaultStitchParams('fill'), visible: true, locked: false },
      ] as never,
    });
  });
}

const designState = () =>
  page.evaluate(() => {
    const { project, past } = window.__tsrPage!.documents.editor.getState();
    return { palette: project.palette, used: project.objects[0]!.colorId, steps: past.length };
  });

const rows = () => page.locator('.design-palette-row');

async function addCornsilk(): Promise<void> {
  await page.getByRole('button', { name: 'Thread from a catalogue…' }).click();
  const dialog = page.locator('.thread-catalog-dialog');
  await dialog.locator('select').nth(0).selectOption('Gunold');
  await dialog.getByRole('searchbox').fill('502');
  await dialog.locator('.thread-card', { hasText: 'Cornsilk' }).click();
  await dialog.getByRole('button', { name: 'Add selected (1)' }).click();
  await dialog.waitFor({ state: 'detached' });
}

describe('the design palette', () => {
  it('a catalogue thread takes over the used colour and carries its maker and code into the PES thread list', async () => {
    const before = await designState();
    await addCornsilk();
    const cornsilk = rows().filter({ hasText: '502 · Cornsilk' });
    expect(await cornsilk.innerText()).toContain('Gunold SULKY 40');
    const added = await designState();
    expect(added.palette).toHaveLength(before.palette.length + 1);
    expect(added.steps).toBe(before.steps + 1);
    await shot('palette-panel');

    await rows().filter({ hasText: 'in use' }).locator('.design-palette-more').click();
    await page.getByRole('menuitem', { name: 'Replace…' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('radio', { name: /Cornsilk/ }).click();
    await dialog.getByRole('button', { name: 'Apply' }).click();
    const replaced = await designState();
    const thread = replaced.palette.find((p) => p.id === replaced.used);
    expect(thread?.thread).toEqual({ manufacturer: 'Gunold', series: 'SULKY 40', code: '502' });
    expect(replaced.palette).toHaveLength(added.palette.length);
    expect(replaced.steps).toBe(added.steps + 1);

    const file = path.join(home, 'square.pes');
    fs.writeFileSync(answers(), JSON.stringify(file) + '\n');
    await page.evaluate(() => window.__tsrPage!.documents.exports.run({ kind: 'format', format: 'pes' } as never));
    await expect.poll(() => fs.existsSync(file) && fs.statSync(file).size > 0).toBe(true);
    const threads = await page.evaluate(
      (data) => window.__tsrPage!.documents.core.openStitchFile('square.pes', new Uint8Array(data)).threadOrder.map((t) => ({ hex: t.hex, thread: t.thread })),
      [...fs.readFileSync(file)],
    );
    expect(threads).toEqual([{ hex: '#efc810', thread: { manufacturer: 'Gunold', series: 'SULKY 40', code: '502' } }]);
  });

  it('a left swipe shows the delete button of an unused colour, a right swipe hides it, and removing is one undo step', async () => {
    const before = await designState();
    const unused = before.palette.find((p) => p.id !== before.used)!;
    const row = page.locator(`.design-palette-row[data-color-id="${unused.id}"]`);
    const box = (await row.boundingBox())!;
    const y = box.y + box.height / 2;
    const swipe = async (from: number, to: number) => {
      await page.mouse.move(from, y);
      await page.mouse.down();
      await page.mouse.move((from + to) / 2, y + 2, { steps: 3 });
      await page.mouse.move(to, y + 3, { steps: 3 });
      await page.mouse.up();
    };
    await swipe(box.x + box.width - 60, box.x + box.width - 130);
    await expect.poll(() => row.locator('.design-palette-delete').count()).toBe(1);
    await swipe(box.x + 40, box.x + 110);
    await expect.poll(() => row.locator('.design-palette-delete').count()).toBe(0);

    // A nearly vertical drag is the list scrolling, not a swipe.
    await page.mouse.move(box.x + 100, y);
    await page.mouse.down();
    await page.mouse.move(box.x + 80, y + 30, { steps: 4 });
    await page.mouse.up();
    expect(await row.locator('.design-palette-delete').count()).toBe(0);

    await swipe(box.x + box.width - 60, box.x + box.width - 130);
    await row.locator('.design-palette-delete').click();
    const after = await designState();
    expect(after.palette.map((p) => p.id)).toEqual(before.palette.filter((p) => p.id !== unused.id).map((p) => p.id));
    expect(after.steps).toBe(before.steps + 1);
  });

  it('the Delete key shows the focused row’s delete button and Escape hides it; a used colour asks for its replacement', async () => {
    const before = await designState();
    const row = page.locator(`.design-palette-row[data-color-id="${before.used}"]`);
    await row.focus();
    await page.keyboard.press('Delete');
    await expect.poll(() => row.locator('.design-palette-delete').count()).toBe(1);
    await page.keyboard.press('Escape');
    await expect.poll(() => row.locator('.design-palette-delete').count()).toBe(0);
    await page.keyboard.press('Delete');
    await row.locator('.design-palette-delete').click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('This colour is in use.', { exact: false }).waitFor();
    await dialog.getByRole('radio').first().click();
    await dialog.getByRole('button', { name: 'Remove', exact: true }).click();
    const after = await designState();
    expect(after.palette.some((p) => p.id === before.used)).toBe(false);
    expect(after.palette.some((p) => p.id === after.used)).toBe(true);
    expect(after.steps).toBe(before.steps + 1);
  });

  it('a palette saved as a template comes back through the template picker; its colours already there add nothing', async () => {
    await addCornsilk();
    await page.getByRole('button', { name: 'Save as template' }).click();
    const save = page.getByRole('dialog');
    await save.getByRole('textbox').fill('  Spring  ');
    await save.getByRole('button', { name: 'Save template' }).click();
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('tessaryn.palette-templates.v1') ?? 'null'));
    expect(stored.version).toBe(1);
    expect(stored.templates.map((t: { name: string }) => t.name)).toEqual(['Spring']);

    const before = await designState();
    await page.getByRole('button', { name: 'Add from template…' }).click();
    const picker = page.getByRole('dialog');
    await picker.getByRole('radio', { name: /Spring/ }).click();
    await shot('palette-template-picker');
    await picker.getByRole('button', { name: 'Add colours' }).click();
    expect((await designState()).steps).toBe(before.steps);

    // Another page's change of the store reaches this one's picker.
    await page.evaluate(() => {
      const raw = JSON.parse(localStorage.getItem('tessaryn.palette-templates.v1')!);
      raw.templates.push({ id: 'autumn', name: 'Autumn', colors: [{ id: 'o', name: 'Orange', hex: '#e07020' }] });
      localStorage.setItem('tessaryn.palette-templates.v1', JSON.stringify(raw));
      window.dispatchEvent(new Event('tessaryn:palette-templates-changed'));
    });
    await page.getByRole('button', { name: 'Add from template…' }).click();
    await page.getByRole('dialog').getByRole('radio', { name: /Autumn/ }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Add colours' }).click();
    const after = await designState();
    expect(after.palette.map((p) => p.hex)).toContain('#e07020');
    expect(after.steps).toBe(before.steps + 1);
  });
});

describe('the default palette in the settings', () => {
  const storeSea = () =>
    page.evaluate(() => {
      localStorage.setItem(
        'tessaryn.palette-templates.v1',
        JSON.stringify({ version: 1, templates: [{ id: 'sea', name: 'Sea', colors: [{ id: 'b', name: 'Navy', hex: '#102060' }, { id: 't', name: 'Teal', hex: '#108080' }] }] }),
      );
      window.dispatchEvent(new Event('tessaryn:palette-templates-changed'));
    });
  const openSea = async () => {
    await chooseMenuItem(page, 'File', 'Settings…');
    const settings = page.locator('.settings-modal');
    await settings.getByRole('tab', { name: 'Colours' }).click();
    const card = settings.locator('.palette-template-card[data-template-id="sea"]');
    await card.getByRole('button', { name: 'Actions for “Sea”' }).click();
    await page.getByRole('menuitem', { name: 'Edit' }).click();
    return { card, editor: page.locator('.palette-template-editor') };
  };
  const storedTemplates = () => page.evaluate(() => JSON.parse(localStorage.getItem('tessaryn.palette-templates.v1')!).templates);

  it('lists the templates below the default colours and edits one in the template editor', async () => {
    await storeSea();
    const { card, editor } = await openSea();
    expect(await card.innerText()).toContain('2 colours');
    await editor.getByRole('textbox').fill('Deep sea');
    await editor.getByRole('button', { name: 'Remove “Teal”' }).click();
    await shot('palette-template-editor');
    await editor.getByRole('button', { name: 'Save changes' }).click();
    await editor.waitFor({ state: 'detached' });
    expect(await storedTemplates()).toEqual([{ id: 'sea', name: 'Deep sea', colors: [{ id: 'b', name: 'Navy', hex: '#102060' }] }]);
    expect(await card.innerText()).toContain('1 colour');
  });

  it('refuses to save over a template another window changed since it was opened, and keeps that version', async () => {
    await storeSea();
    const { editor } = await openSea();
    await editor.getByRole('textbox').fill('Mine');
    await page.evaluate(() => {
      const raw = JSON.parse(localStorage.getItem('tessaryn.palette-templates.v1')!);
      raw.templates[0].name = 'Theirs';
      localStorage.setItem('tessaryn.palette-templates.v1', JSON.stringify(raw));
      window.dispatchEvent(new StorageEvent('storage', { key: 'tessaryn.palette-templates.v1' }));
    });
    await editor.getByRole('button', { name: 'Save changes' }).click();
    await editor.getByRole('alert').filter({ hasText: 'changed in another window' }).waitFor();
    expect((await storedTemplates()).map((t: { name: string }) => t.name)).toEqual(['Theirs']);
  });
});
