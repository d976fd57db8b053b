// The interface shell in Debian's chromium against the test host: the
// translated start-up screen, the crash screen, the manual's own view and
// the appearance on the page.
import type { Browser, BrowserContext, Page, Route } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { hasCatalogue } from '../messages/testing/catalogue';
import { acceptTerms, chooseMenuItem, hostPageScripts, launchBrowser } from './browser';

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

// The web view adds its page scripts at document start; tests that need the
// host roads add the same scripts, as the test host serves them.
async function context(locale: string, options: { inHost?: boolean; platform?: string } = {}): Promise<BrowserContext> {
  const url = inject('hostUrl');
  const ctx = await browser.newContext({ viewport: { width: 1400, height: 900 }, locale });
  await ctx.addCookies([{ name: 'tsr-token', value: inject('hostToken'), url }]);
  if (options.inHost) await ctx.addInitScript(await hostPageScripts());
  if (options.platform) {
    await ctx.addInitScript(`Object.defineProperty(Navigator.prototype, 'platform', { get: () => ${JSON.stringify(options.platform)} });`);
  }
  return ctx;
}

async function open(ctx: BrowserContext, path = '/'): Promise<{ page: Page; violations: string[] }> {
  const page = await ctx.newPage();
  const violations: string[] = [];
  page.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) violations.push(message.text());
  });
  await page.goto(new URL(path, inject('hostUrl')).href);
  return { page, violations };
}

// The editor root is its own chunk, named after its module.
const EDITOR_CHUNK = /\/assets\/App-[^/]+\.js$/;

describe('start-up screen', () => {
  it.runIf(hasCatalogue('de'))('speaks German when the browser prefers German, until the editor has loaded', async () => {
    const ctx = await context('de-DE');
    const page = await ctx.newPage();
    const violations: string[] = [];
    page.on('console', (m) => /Content Security Policy/i.test(m.text()) && violations.push(m.text()));
    // Hold the editor's chunk back so the start-up screen stays up to be read.
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    await page.route(EDITOR_CHUNK, async (route: Route) => {
      await held;
      await route.continue();
    });
    await page.goto(inject('hostUrl'));

    await page.locator('.startup-screen p').waitFor();
    expect(await page.locator('.startup-screen p').innerText()).toBe('App wird gestartet …');
    expect(await page.getAttribute('html', 'lang')).toBe('de');
    expect(await page.locator('.startup-screen [role="status"] .work-busy-spin').count()).toBe(1);
    expect(await page.locator('.startup-screen').getAttribute('aria-busy')).toBe('true');

    release();
    // First start: the terms of use stand in front of the editor, in German too.
    await page.locator('.terms-gate').waitFor();
    expect(await page.locator('.terms-gate .modal-title').innerText()).toBe('Lizenzbedingungen');
    expect(violations).toEqual([]);
    await ctx.close();
  });

  it('shows the editor frame after the terms are accepted, and keeps them accepted', async () => {
    const ctx = await context('en-US');
    const { page, violations } = await open(ctx);
    const accept = page.getByRole('button', { name: 'Accept' });
    await accept.waitFor();
    // The terms are longer than their area: accepting waits for their end.
    expect(await accept.isDisabled()).toBe(true);
    await acceptTerms(page);
    await page.locator('.editor-layout').waitFor();
    await page.reload();
    await page.locator('.editor-layout').waitFor();
    expect(await page.locator('.terms-gate').count()).toBe(0);
    await page.waitForFunction(() => document.documentElement.dataset.engine !== undefined, null, { timeout: 60_000 });
    expect(await page.evaluate(() => document.documentElement.dataset.engine)).toBe('ready');
    expect(violations).toEqual([]);
    await ctx.close();
  });
});

describe('crash screen', () => {
  it('replaces the page when the editor chunk fails to load, with the error under the details', async () => {
    const ctx = await context('en-US');
    const page = await ctx.newPage();
    const consoleErrors: string[] = [];
    page.on('console', (m) => m.type() === 'error' && consoleErrors.push(m.text()));
    await page.route(EDITOR_CHUNK, (route) => route.abort('failed'));
    await page.goto(inject('hostUrl'));

    const screen = page.locator('.crash-screen[role="alert"]');
    await screen.waitFor();
    expect(await screen.locator('h1').innerText()).toBe('Something went wrong');
    expect(await screen.locator('.hint').innerText()).toBe(
      'Your work was saved before the error and should be back after reloading.',
    );
    expect(await screen.locator('summary').innerText()).toBe('Technical details');
    expect(await screen.locator('pre').textContent()).toMatch(/App-.+\.js|dynamically imported module/i);
    expect(consoleErrors.some((text) => text.startsWith('Tessaryn:'))).toBe(true);

    // "Reload" starts the page again; with the chunk reachable the start-up goes on.
    await page.unroute(EDITOR_CHUNK);
    await Promise.all([page.waitForEvent('load'), screen.getByRole('button', { name: 'Reload' }).click()]);
    await page.locator('.terms-gate, .app-shell').first().waitFor();
    expect(await page.locator('.crash-screen').count()).toBe(0);
    await ctx.close();
  });
});

describe('manual window view', () => {
  it.each(['/?help', '/?help=1', '/index.html?help='])('%s shows the manual without a Close button or terms gate', async (path) => {
    const ctx = await context('en-US');
    const { page, violations } = await open(ctx, path);
    await page.locator('.app-shell .help-view').waitFor();
    expect(await page.locator('.help-view button').count()).toBe(0);
    expect(await page.locator('.terms-gate').count()).toBe(0);
    expect(violations).toEqual([]);
    await ctx.close();
  });
});

describe('appearance on the page', () => {
  it('follows the system preference under "system" and a stored choice otherwise', async () => {
    const ctx = await context('en-US');
    const page = await ctx.newPage();
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.goto(inject('hostUrl'));
    const theme = () => page.evaluate(() => [document.documentElement.dataset.theme, document.documentElement.style.colorScheme]);
    await page.waitForFunction(() => document.documentElement.dataset.theme !== undefined);
    expect(await theme()).toEqual(['dark', 'dark']);
    await page.emulateMedia({ colorScheme: 'light' });
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'light');
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(background).toBe('rgb(247, 248, 250)');

    await page.evaluate(() => localStorage.setItem('hemforge.appearance.v1', 'dark'));
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.theme !== undefined);
    expect(await theme()).toEqual(['dark', 'dark']);
    await ctx.close();
  });

  it('carries a choice to another page of the same origin without a reload', async () => {
    const ctx = await context('en-US');
    const { page: main } = await open(ctx);
    const { page: help } = await open(ctx, '/?help=1');
    await help.locator('.help-view').waitFor();
    await main.evaluate(() => localStorage.setItem('hemforge.appearance.v1', 'light'));
    await help.waitForFunction(() => document.documentElement.dataset.theme === 'light');
    await main.evaluate(() => localStorage.clear());
    await help.emulateMedia({ colorScheme: 'dark' });
    await help.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
    await ctx.close();
  });
});

/** Commands the page sent, with their bodies and the host's reply kinds. */
function recordCommands(page: Page): Array<{ command: string; body: unknown; reply: string | null }> {
  const seen: Array<{ command: string; body: unknown; reply: string | null }> = [];
  page.on('response', (response) => {
    const match = /\/__tsr\/ipc\/([^?]+)$/.exec(response.url());
    if (!match) return;
    const text = response.request().postData();
    seen.push({
      command: decodeURIComponent(match[1]!),
      body: text ? JSON.parse(text) : null,
      reply: response.headers()['x-tsr-reply'] ?? null,
    });
  });
  return seen;
}

async function acceptTermsForEditor(page: Page): Promise<void> {
  await acceptTerms(page);
  await page.locator('.editor-layout').waitFor();
}

describe('window operations through the framework', () => {
  it('asks the host for the manual window with its options', async () => {
    const ctx = await context('en-US', { inHost: true });
    const page = await ctx.newPage();
    const commands = recordCommands(page);
    await page.goto(inject('hostUrl'));
    await acceptTermsForEditor(page);
    await chooseMenuItem(page, 'File', 'Manual / Help');
    await expect.poll(() => commands.find((c) => c.command === 'plugin:webview|create_webview_window')).toBeTruthy();
    const create = commands.find((c) => c.command === 'plugin:webview|create_webview_window')!;
    expect(create.body).toEqual({
      options: {
        label: 'help',
        url: 'index.html?help=1',
        title: 'Tessaryn — Manual',
        width: 980,
        height: 900,
        minWidth: 560,
        minHeight: 420,
        resizable: true,
      },
    });
    expect(create.reply).toBe('json');
    expect(commands.find((c) => c.command === 'plugin:window|get_all_windows')?.reply).toBe('json');
    await ctx.close();
  });

  it('sends a choice made in the settings to the window theme and to the other page', async () => {
    const ctx = await context('en-US', { inHost: true });
    const main = await ctx.newPage();
    const commands = recordCommands(main);
    await main.emulateMedia({ colorScheme: 'dark' });
    await main.goto(inject('hostUrl'));
    await acceptTermsForEditor(main);
    const { page: help } = await open(ctx, '/?help=1');
    await help.locator('.help-view').waitFor();
    expect(await help.evaluate(() => document.documentElement.dataset.theme)).toBe('light');

    await chooseMenuItem(main, 'File', 'Settings…');
    await main.getByRole('combobox', { name: 'Appearance' }).selectOption('light');
    await help.waitForFunction(() => document.documentElement.dataset.theme === 'light');
    expect(await main.evaluate(() => document.documentElement.dataset.theme)).toBe('light');
    await expect
      .poll(() => commands.filter((c) => c.command === 'plugin:window|set_theme').map((c) => [c.body, c.reply]))
      .toEqual([
        [{ value: null }, 'json'],
        [{ value: 'light' }, 'json'],
      ]);
    await main.keyboard.press('Escape');
    expect(await main.locator('.modal-backdrop').count()).toBe(0);
    await ctx.close();
  });
});

describe('update notice', () => {
  const manifestReply = {
    manifest: { schema: 1, platforms: { windows: { version: '1.0.16', path: '/downloads/Tessaryn_1.0.16_x64-setup.exe' } } },
    platform: 'windows',
  };

  // The host's update check needs the maker's server; its reply is given here
  // in the host's reply form, so the page's own road runs unchanged.
  async function withUpdateServer(page: Page, opened: unknown[]): Promise<void> {
    await page.route('**/__tsr/ipc/desktop_update_check', (route) =>
      route.fulfill({ status: 200, headers: { 'X-Tsr-Reply': 'json' }, contentType: 'application/json', body: JSON.stringify(manifestReply) }),
    );
    await page.route('**/__tsr/ipc/plugin%3Aopener%7Copen_url', async (route) => {
      opened.push(JSON.parse(route.request().postData() ?? 'null'));
      await route.fulfill({ status: 200, headers: { 'X-Tsr-Reply': 'json' }, contentType: 'application/json', body: 'null' });
    });
  }

  it('announces a newer release once a day, downloads it through the opener, and closes', async () => {
    const ctx = await context('en-US', { inHost: true, platform: 'Win32' });
    const page = await ctx.newPage();
    const opened: unknown[] = [];
    await withUpdateServer(page, opened);
    await page.goto(inject('hostUrl'));
    await acceptTermsForEditor(page);

    const notice = page.locator('aside.desktop-update-notice[role="status"]');
    await notice.waitFor();
    expect(await notice.locator('span').innerText()).toBe('Version 1.0.16 available');
    await notice.getByRole('button', { name: 'Download' }).click();
    await expect.poll(() => opened.length).toBe(1);
    expect(opened[0]).toEqual({ url: expect.stringMatching(/^https:\/\/[^/]+\/downloads\/Tessaryn_1\.0\.16_x64-setup\.exe$/) });
    await notice.getByRole('button', { name: 'Close' }).click();
    expect(await notice.count()).toBe(0);

    // A second start the same day shows nothing, though the check finds the release.
    await page.reload();
    await chooseMenuItem(page, 'File', 'About / Legal');
    const details = page.locator('.desktop-update-details [role="status"]');
    await expect.poll(() => details.innerText()).toBe('Version 1.0.16 available');
    expect(await notice.count()).toBe(0);
    await ctx.close();
  });

  it('checks nowhere outside the desktop host', async () => {
    const ctx = await context('en-US');
    const page = await ctx.newPage();
    const commands = recordCommands(page);
    await page.goto(inject('hostUrl'));
    await acceptTermsForEditor(page);
    await chooseMenuItem(page, 'File', 'About / Legal');
    await page.locator('.modal').waitFor();
    expect(await page.locator('.desktop-update-details').count()).toBe(0);
    expect(commands.map((c) => c.command)).not.toContain('desktop_update_check');
    await ctx.close();
  });
});
