// The shared controls in Debian's chromium against the test host, where the
// settings dialog carries them: the modal's focus trap and Escape, the number
// field's typing, commits and steps, and the switches.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { textsOf } from '../messages/testing/catalogue';
import { acceptTerms, chooseMenuItem, hostContext, launchBrowser } from './browser';

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

const en = (key: string) => textsOf('en').get(key)!;

async function openSettings(): Promise<Page> {
  const ctx = await hostContext(browser);
  const page = await ctx.newPage();
  await page.addInitScript(() => localStorage.setItem('hemforge.locale', 'en'));
  await page.goto(inject('hostUrl'));
  await acceptTerms(page);
  await chooseMenuItem(page, en('toolbar.file'), en('settings.menu'));
  await page.getByRole('dialog').waitFor();
  return page;
}

const storedSetting = (page: Page, key: string) =>
  page.evaluate((name) => JSON.parse(localStorage.getItem('hemforge.settings.v1') ?? '{}')[name], key);
const focusedName = (page: Page) =>
  page.evaluate(() => {
    const element = document.activeElement as HTMLElement | null;
    return element?.getAttribute('aria-label') ?? element?.textContent?.trim() ?? '';
  });

describe('the modal shell', () => {
  it('takes the focus to its first entry, keeps Tab inside, closes on Escape and gives the focus back', async () => {
    const page = await openSettings();
    const dialog = page.getByRole('dialog', { name: en('settings.title') });
    expect(await focusedName(page)).toBe(en('settings.language'));

    // Shift+Tab from the first element wraps to the last one, Tab from there back to the first.
    const order: string[] = [];
    // Round the whole dialog (its tab row, the fields of the first tab, the footer) and back.
    for (let i = 0; i < 80 && !order.includes(en('settings.language')); i++) {
      await page.keyboard.press('Tab');
      order.push(await focusedName(page));
      expect(await dialog.evaluate((el) => el.contains(document.activeElement))).toBe(true);
    }
    const cycle = order.indexOf(en('settings.language'));
    expect(cycle).toBeGreaterThan(2);
    await page.getByRole('combobox', { name: en('settings.language') }).focus();
    await page.keyboard.press('Shift+Tab');
    expect(await focusedName(page)).toBe(order[cycle - 1]);
    await page.keyboard.press('Tab');
    expect(await focusedName(page)).toBe(en('settings.language'));
    // The step buttons stay out of the Tab order.
    expect(order).not.toContain(en('num.inc'));

    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await focusedName(page)).toMatch(new RegExp(`^${en('toolbar.file')}`));
    await page.context().close();
  });

  it('does not close on a press beside it, only with its close buttons', async () => {
    const page = await openSettings();
    await page.mouse.click(5, 5);
    expect(await page.getByRole('dialog').count()).toBe(1);
    await page.getByRole('button', { name: en('common.close') }).first().click();
    expect(await page.getByRole('dialog').count()).toBe(0);
    await page.context().close();
  });
});

describe('the appearance choice', () => {
  it('themes the open window at once and keeps the choice', async () => {
    const page = await openSettings();
    const theme = () => page.evaluate(() => [document.documentElement.dataset.theme, getComputedStyle(document.body).backgroundColor]);
    const select = page.getByRole('combobox', { name: en('settings.appearance') });
    await select.selectOption('dark');
    expect(await theme()).toEqual(['dark', 'rgb(22, 24, 29)']);
    await select.selectOption('light');
    expect(await theme()).toEqual(['light', 'rgb(247, 248, 250)']);
    expect(await page.evaluate(() => localStorage.getItem('hemforge.appearance.v1'))).toBe('light');
    await page.context().close();
  });
});

describe('the number field', () => {
  it('commits typed text on Enter and on leaving, clamps it, steps with the arrows and drops it on Escape', async () => {
    const page = await openSettings();
    const field = page.getByRole('textbox', { name: en('param.freehandSmoothing') });
    await field.click();
    // Focus selects the whole text, so typing replaces it.
    expect(await field.evaluate((el: HTMLInputElement) => [el.selectionStart, el.selectionEnd, el.value.length])).toEqual([0, 1, 1]);

    await page.keyboard.type('12');
    await page.keyboard.press('Enter');
    expect(await storedSetting(page, 'freehandSmoothing')).toBe(10);
    expect(await field.inputValue()).toBe('10');
    expect(await field.evaluate((el) => el === document.activeElement)).toBe(false);

    await field.click();
    await page.keyboard.type('3');
    await page.keyboard.press('Tab');
    expect(await storedSetting(page, 'freehandSmoothing')).toBe(3);

    await field.click();
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowDown');
    expect(await storedSetting(page, 'freehandSmoothing')).toBe(4);

    // Escape drops the draft and leaves the field, but the dialog stays.
    await page.keyboard.type('7');
    await page.keyboard.press('Escape');
    expect(await storedSetting(page, 'freehandSmoothing')).toBe(4);
    expect(await field.inputValue()).toBe('4');
    expect(await page.getByRole('dialog').count()).toBe(1);

    // Text that is no number is dropped silently.
    await field.click();
    await page.keyboard.type('abc');
    await page.keyboard.press('Enter');
    expect(await storedSetting(page, 'freehandSmoothing')).toBe(4);
    expect(await field.inputValue()).toBe('4');

    await page.getByRole('button', { name: en('num.dec') }).click();
    expect(await storedSetting(page, 'freehandSmoothing')).toBe(3);
    await page.context().close();
  });
});

describe('switches and information dots', () => {
  it('toggle from the keyboard and from anywhere on their row, and keep room from their labels', async () => {
    const page = await openSettings();
    const toggle = page.getByRole('switch', { name: en('settings.showCalcPause') });
    // Not stored before the first change: the factory value is off.
    const before = (await storedSetting(page, 'showCalcPause')) ?? false;
    await toggle.focus();
    await page.keyboard.press('Space');
    expect(await storedSetting(page, 'showCalcPause')).toBe(!before);
    await page.locator('.checkbox-field', { hasText: en('settings.showCalcPause') }).locator('.field-label-text').click();
    expect(await storedSetting(page, 'showCalcPause')).toBe(before);

    const gaps = await page.locator('.checkbox-field, .field-row').evaluateAll((rows) =>
      rows.map((row) => {
        const label = row.querySelector('.field-label-text')!.getBoundingClientRect();
        const control = row.querySelector('.field-ctl')!.getBoundingClientRect();
        return control.left - label.right;
      }),
    );
    expect(gaps.length).toBeGreaterThan(3);
    for (const gap of gaps) expect(gap).toBeGreaterThanOrEqual(8);

    const dot = page.getByRole('note', { name: `${en('settings.showCalcPause')}: ${en('settings.showCalcPauseHint')}` });
    await dot.focus();
    const tip = page.getByRole('tooltip');
    expect(await tip.innerText()).toBe(en('settings.showCalcPauseHint'));
    const [dotBox, tipBox] = [await dot.boundingBox(), await tip.boundingBox()];
    expect(tipBox!.x + tipBox!.width).toBeLessThanOrEqual(dotBox!.x - 7);
    await page.keyboard.press('Tab');
    expect(await tip.count()).toBe(0);
    await page.context().close();
  });
});
