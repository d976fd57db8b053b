// The editor window in Debian's chromium against the test host with the
// web view's page scripts: its parts stand after the terms, tabs open,
// switch and close, menus and keys reach their commands, and a command
// whose part is not built answers with a toast.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { acceptTerms, chooseMenuItem, hostContext, hostPageScripts, launchBrowser } from './browser';

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

async function openEditor(): Promise<Page> {
  const ctx = await hostContext(browser);
  await ctx.addInitScript(await hostPageScripts());
  await ctx.addInitScript(() => localStorage.setItem('hemforge.locale', 'en'));
  const page = await ctx.newPage();
  await page.goto(inject('hostUrl'));
  await acceptTerms(page);
  await page.locator('.editor-layout').waitFor();
  return page;
}

const tabNames = (page: Page) => page.locator('.ss-tab .ss-tab-name').allInnerTexts();
const activeTab = (page: Page) => page.locator('.ss-tab.is-active .ss-tab-name').innerText();
const toast = (page: Page) => page.locator('.toast[role="status"]').innerText();

describe('the editor window', () => {
  it('stands after the terms with its toolbar, tab bar, rail, canvas region, sidebar and status bar, none overlapping, the canvas filling its region', async () => {
    const page = await openEditor();
    const boxes = await page.evaluate(() =>
      ['.toolbar', '.ss-tabbar', '.tool-rail', '.canvas-area', '.sidebar', '.statusbar'].map((selector) => {
        const box = document.querySelector(selector)!.getBoundingClientRect();
        return { selector, top: box.top, bottom: box.bottom, left: box.left, right: box.right, width: box.width, height: box.height };
      }),
    );
    const [toolbar, tabs, rail, canvas, sidebar, status] = boxes;
    for (const box of boxes) expect(box.width * box.height, box.selector).toBeGreaterThan(0);
    expect(toolbar!.bottom).toBeLessThanOrEqual(tabs!.top + 0.5);
    expect(tabs!.bottom).toBeLessThanOrEqual(canvas!.top + 0.5);
    expect(rail!.right).toBeLessThanOrEqual(canvas!.left + 0.5);
    expect(canvas!.right).toBeLessThanOrEqual(sidebar!.left + 0.5);
    expect(Math.round(sidebar!.width)).toBe(340);
    expect(canvas!.bottom).toBeLessThanOrEqual(status!.top + 0.5);
    expect(status!.bottom).toBeLessThanOrEqual(900.5);
    // The editor area fills the region edge to edge; the canvas takes all of it but the rulers' bands along its top and left.
    await page.locator('.canvas-area .ss-canvas-wrap .ss-overlay-surface').waitFor();
    const [area, drawn] = await page.evaluate(() =>
      ['.canvas-area .ss-editor', '.canvas-area .ss-canvas-wrap'].map((selector) => document.querySelector(selector)!.getBoundingClientRect().toJSON()),
    );
    for (const side of ['top', 'bottom', 'left', 'right'] as const) expect(area[side], side).toBeCloseTo(canvas![side], 0);
    const inset = { top: 22, left: 22, right: 0, bottom: 0 };
    for (const side of ['top', 'left'] as const) expect(drawn[side] - area[side], side).toBeCloseTo(inset[side], 0);
    for (const side of ['right', 'bottom'] as const) expect(area[side] - drawn[side], side).toBeCloseTo(inset[side], 0);
    expect(await page.locator('.statusbar').innerText()).toContain('0 objects');
    expect(await tabNames(page)).toEqual(['Neues Design']);
    // The one tab of the window has nothing to close.
    expect(await page.locator('.ss-tab-close').count()).toBe(0);
    await page.context().close();
  });

  it('opens, switches, renames and closes tabs', async () => {
    const page = await openEditor();
    await page.getByRole('button', { name: 'New design' }).click();
    await chooseMenuItem(page, 'File', 'New');
    expect(await toast(page)).toBe('New design created.');
    expect(await tabNames(page)).toHaveLength(3);
    expect(await page.locator('.ss-tab').nth(2).getAttribute('aria-selected')).toBe('true');

    await page.locator('.ss-tab').first().click();
    expect(await page.locator('.ss-tab').first().getAttribute('aria-selected')).toBe('true');

    await page.locator('.ss-tab').first().dblclick();
    const field = page.locator('.ss-tab-name-input');
    await field.fill('Rose');
    await field.press('Enter');
    expect(await activeTab(page)).toBe('Rose');
    // A renamed design has changes to save: closing it asks first.
    expect(await page.locator('.ss-tab').first().locator('.ss-tab-dirty').count()).toBe(1);
    // The window asks in its own modal, never in the web view's dialog.
    const pageDialogs: string[] = [];
    page.on('dialog', (dialog) => {
      pageDialogs.push(dialog.message());
      void dialog.dismiss();
    });
    const question = page.getByRole('dialog', { name: 'Unsaved changes' });
    await page.locator('.ss-tab').first().locator('.ss-tab-close').dispatchEvent('pointerdown');
    expect(await question.locator('.dialog-text').innerText()).toBe('This design has unsaved changes. Close it anyway?');
    await question.getByRole('button', { name: 'Cancel' }).click();
    await question.waitFor({ state: 'detached' });
    expect(await tabNames(page)).toEqual(['Rose', 'Neues Design', 'Neues Design']);
    await page.locator('.ss-tab').first().locator('.ss-tab-close').dispatchEvent('pointerdown');
    await question.getByRole('button', { name: 'Close tab' }).click();
    await question.waitFor({ state: 'detached' });
    expect(await tabNames(page)).toEqual(['Neues Design', 'Neues Design']);
    expect(pageDialogs).toEqual([]);

    await page.locator('.ss-tab').last().locator('.ss-tab-close').dispatchEvent('pointerdown');
    expect(await tabNames(page)).toEqual(['Neues Design']);
    expect(await page.locator('.ss-tab-close').count()).toBe(0);
    await page.context().close();
  });

  it('reaches commands from menus, keys and the rail; one not built answers with its toast', async () => {
    const page = await openEditor();
    const pressed = (name: string) => page.locator('.tool-rail').getByRole('button', { name }).getAttribute('aria-pressed');

    await page.keyboard.press('3');
    expect(await pressed('Pen (3)')).toBe('true');
    await page.locator('.tool-rail').getByRole('button', { name: 'Select (1)' }).click();
    expect(await pressed('Select (1)')).toBe('true');
    expect(await pressed('Pen (3)')).toBe('false');

    await page.keyboard.press('?');
    await page.getByRole('dialog', { name: 'Keyboard shortcuts' }).waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('dialog').waitFor({ state: 'detached' });

    // The device handoff is not built: the File menu's entry says so instead of doing nothing.
    await chooseMenuItem(page, 'File', 'Send to device');
    expect(await toast(page)).toBe('Not available in this build.');

    await chooseMenuItem(page, 'File', 'About / Legal');
    await page.getByRole('dialog').waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('dialog').waitFor({ state: 'detached' });

    // The export of a design nobody named offers a name first; an empty design has nothing to stitch.
    await chooseMenuItem(page, 'Export', 'DST — embroidery file…');
    await page.locator('.name-nudge .modal-actions .btn:not(.btn-primary)').click();
    await expect.poll(() => toast(page)).toBe('No embroiderable objects.');

    await chooseMenuItem(page, 'File', 'Direction test design');
    expect(await activeTab(page)).toBe('Direction test');
    expect(await page.locator('.statusbar').innerText()).toContain('49.6 × 49.6 mm · 8 objects');
    await page.context().close();
  });
});
