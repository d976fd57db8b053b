// The settings dialog's language choice in Debian's chromium against the
// test host: the open window draws itself again in the chosen language.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import type { Locale } from '../messages/i18n';
import { textsOf } from '../messages/testing/catalogue';
import { acceptTerms, chooseMenuItem, hostContext, launchBrowser } from './browser';

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

/** What the page shows for a key in a language: its own text, else the English one. */
function shown(code: Locale, key: string): string {
  return textsOf(code).get(key) ?? textsOf('en').get(key)!;
}

async function openSettings(page: Page, code: Locale): Promise<void> {
  // The terms stand in front of the editor on a first start.
  await acceptTerms(page);
  await chooseMenuItem(page, shown(code, 'toolbar.file'), shown(code, 'settings.menu'));
  await page.locator('.modal .language-select').waitFor();
}

describe('the language of the settings dialog', () => {
  it('switching from German to Polish draws the open window in Polish and keeps the choice', async () => {
    const ctx = await hostContext(browser);
    const page = await ctx.newPage();
    await page.addInitScript(() => {
      if (!sessionStorage.getItem('seeded')) localStorage.setItem('hemforge.locale', 'de');
      sessionStorage.setItem('seeded', '1');
    });
    await page.goto(inject('hostUrl'));
    await openSettings(page, 'de');
    const dialog = page.getByRole('dialog');
    expect(await dialog.locator('.modal-title').innerText()).toBe(shown('de', 'settings.title'));
    expect(await page.locator('.language-select').inputValue()).toBe('de');

    await page.locator('.language-select').selectOption('pl');

    await page.waitForFunction(() => document.documentElement.lang === 'pl');
    expect(await dialog.locator('.modal-title').innerText()).toBe(shown('pl', 'settings.title'));
    const labels = await dialog.locator('.field-label-text').allInnerTexts();
    expect(labels.slice(0, 2)).toEqual([shown('pl', 'settings.language'), shown('pl', 'settings.appearance')]);
    expect(await page.locator('.toolbar-menu', { hasText: shown('pl', 'toolbar.file') }).count()).toBe(1);
    expect(await page.locator('.language-select').inputValue()).toBe('pl');
    expect(await page.evaluate(() => localStorage.getItem('hemforge.locale'))).toBe('pl');

    // The choice outlives the page: a reload starts in Polish.
    await page.reload();
    await page.locator('.toolbar-menu', { hasText: shown('pl', 'toolbar.file') }).waitFor();
    expect(await page.getAttribute('html', 'lang')).toBe('pl');
    await ctx.close();
  });
});
