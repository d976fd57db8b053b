// The terms gate and the about box's legal tabs in Debian's chromium against
// the test host: the gate waits for the end of the terms, declining only
// says so, a new language starts the reading afresh, and the record names
// the legal language; the about box shows each document rendered.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { chooseMenuItem, hostContext, hostPageScripts, launchBrowser } from './browser';

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

async function firstStart(locale: string): Promise<Page> {
  const ctx = await hostContext(browser);
  await ctx.addInitScript(await hostPageScripts());
  await ctx.addInitScript((code) => {
    if (!sessionStorage.getItem('tsr-e2e-started')) localStorage.setItem('hemforge.locale', code);
    sessionStorage.setItem('tsr-e2e-started', '1');
  }, locale);
  const page = await ctx.newPage();
  await page.goto(inject('hostUrl'));
  await page.locator('.terms-gate .terms-text').waitFor();
  return page;
}

const scrollTermsToEnd = (page: Page) =>
  page.locator('.terms-gate .terms-text').evaluate((area) => {
    area.scrollTop = area.scrollHeight;
    area.dispatchEvent(new Event('scroll'));
  });

describe('the terms gate', () => {
  it('enables Accept only at the end, declines without leaving, restarts the reading in a new language, and records the legal language', async () => {
    const page = await firstStart('pl');
    const accept = page.locator('.terms-gate .btn-primary');
    const status = page.locator('.terms-gate .terms-status');
    // Polish reads the English terms, which are longer than their area.
    expect(await page.locator('.terms-gate .terms-text h2').first().innerText()).toBe('Licence terms for Tessaryn');
    expect(await accept.isDisabled()).toBe(true);
    expect(await page.locator('.terms-gate .modal-close').count()).toBe(0);
    await page.keyboard.press('Escape');
    expect(await page.locator('.terms-gate').count()).toBe(1);

    await page.locator('.terms-gate .modal-footer .btn:not(.btn-primary)').click();
    expect(await page.locator('.terms-declined').count()).toBe(1);
    expect(await page.locator('.terms-gate').count()).toBe(1);

    await scrollTermsToEnd(page);
    await expect.poll(() => accept.isDisabled()).toBe(false);

    // German: its own text from the top, to be read again; the declined notice is gone.
    await page.locator('.terms-gate .language-select').selectOption('de');
    await expect.poll(() => page.locator('.terms-gate .terms-text h2').first().innerText()).toBe('Lizenzbedingungen für Tessaryn');
    expect(await accept.isDisabled()).toBe(true);
    expect(await status.innerText()).toBe('Bitte bis zum Ende lesen.');
    expect(await page.locator('.terms-declined').count()).toBe(0);
    expect(await page.locator('.terms-gate .terms-text').evaluate((area) => area.scrollTop)).toBe(0);

    await scrollTermsToEnd(page);
    await accept.click();
    await page.locator('.editor-layout').waitFor();
    const record = JSON.parse((await page.evaluate(() => localStorage.getItem('tessaryn.eula.v1')))!);
    expect(record).toMatchObject({ appVersion: '1.0.15', lang: 'de' });
    expect(record.hash).toMatch(/^[0-9a-f]{8}$/);
    expect(record.acceptedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

    await page.reload();
    await page.locator('.editor-layout').waitFor();
    expect(await page.locator('.terms-gate').count()).toBe(0);
    await page.context().close();
  });
});

describe('the about box', () => {
  it('shows each legal tab rendered in the legal language of the interface', async () => {
    const page = await firstStart('fr');
    await scrollTermsToEnd(page);
    await page.locator('.terms-gate .btn-primary').click();
    await page.locator('.editor-layout').waitFor();
    await page.locator('.toolbar-menu').first().waitFor();
    await chooseMenuItem(page, 'Fichier', 'À propos / Mentions légales');
    const panel = page.locator('.about-legal');
    const titles: string[] = [];
    for (const tab of ['impressum', 'privacy', 'licence', 'thirdParty']) {
      await page.locator(`#about-tab-${tab}`).click();
      expect(await page.locator(`#about-tab-${tab}`).getAttribute('aria-selected')).toBe('true');
      titles.push(await panel.locator('h2').first().innerText());
    }
    expect(titles).toEqual(['Legal notice', 'Privacy statement', 'Licence terms for Tessaryn', 'Third-party notices']);
    // No markup of a document reaches the page as markup: the notices' licence texts hold none that renders.
    expect(await panel.locator('script, img, a, iframe').count()).toBe(0);
    const box = await panel.boundingBox();
    expect(box!.height).toBeLessThanOrEqual(520);
    await page.context().close();
  });
});
