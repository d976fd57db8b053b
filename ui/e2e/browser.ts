// Debian's chromium driven by playwright-core, with the page's token cookie.
import { execFileSync } from 'node:child_process';
import { chromium, type Browser, type BrowserContext, type BrowserContextOptions, type Page } from 'playwright-core';
import { inject } from 'vitest';
import { type HostOptions, startHost } from './host-calls';

export function chromiumPath(): string {
  if (process.env.TESSARYN_CHROMIUM) return process.env.TESSARYN_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

/** The two ways the page may draw stitches: WebGL2 (SwiftShader here) and, without 3D, the 2D canvas. */
export const DRAWING_MODES = [
  { name: 'WebGL2', args: [] as string[] },
  { name: '2D fallback', args: ['--disable-3d-apis'] },
] as const;

export async function launchBrowser(extraArgs: readonly string[] = []): Promise<Browser> {
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...extraArgs,
    ],
  });
  return process.env.TSR_REPORT_PAGE_ERRORS ? reportingPageErrors(browser) : browser;
}

// A checked module (scripts/run-sanitised.sh) tells of a stray access or an
// exhausted stack on the console of the page or worker before it stops; a
// test that expects the failure would hide it, so every such line goes to
// the run's log.
function reportingPageErrors(browser: Browser): Browser {
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => {
    const context = await newContext(options);
    context.on('console', (message) => {
      if (message.type() === 'error') process.stderr.write(`page console error: ${message.text()}\n`);
    });
    context.on('weberror', (error) => process.stderr.write(`page error: ${String(error.error())}\n`));
    return context;
  };
  return browser;
}

let pageScripts: Promise<string> | undefined;

/** The scripts the web view injects into every page at document start, as the test host serves them. */
export function hostPageScripts(): Promise<string> {
  pageScripts ??= (async () => {
    const response = await fetch(new URL('/__tsr/page-scripts.js', inject('hostUrl')), {
      headers: { 'X-Tsr-Token': inject('hostToken') },
    });
    if (!response.ok) throw new Error(`the test host answered ${response.status} for its page scripts`);
    return response.text();
  })();
  return pageScripts;
}

export async function hostContext(browser: Browser): Promise<BrowserContext> {
  const url = inject('hostUrl');
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await context.addCookies([{ name: 'tsr-token', value: inject('hostToken'), url }]);
  return context;
}

export interface TestHost {
  readonly url: string;
  readonly token: string;
  /** A browser context that the host admits, with the web view's page scripts; `options` add to its viewport and locale (touch, for one). */
  context(browser: Browser, options?: BrowserContextOptions): Promise<BrowserContext>;
  readonly home: string;
  stop(folders?: 'remove' | 'keep'): void;
}

/**
 * A test host of its own, started with launch arguments (the suite's shared
 * host has none), for tests of what the program does with them.
 */
export async function startTestHost(args: readonly string[], cwd?: string, options: HostOptions = {}): Promise<TestHost> {
  const host = await startHost(args, { cwd, prefix: 'tsr-test-host-', ...options });
  const { url, token } = host;
  return {
    url,
    token,
    async context(browser, options = {}) {
      const scripts = await fetch(new URL('/__tsr/page-scripts.js', url), { headers: { 'X-Tsr-Token': token } });
      const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, locale: 'en-US', ...options });
      await context.addCookies([{ name: 'tsr-token', value: token, url }]);
      await context.addInitScript(await scripts.text());
      return context;
    },
    home: host.home,
    stop: (folders) => host.stop(folders),
  };
}

/** Opens a toolbar menu by its label and chooses one of its items. */
export async function chooseMenuItem(page: Page, menu: string, item: string): Promise<void> {
  await page.locator('.toolbar-menu', { hasText: menu }).first().click();
  await page.getByRole('menuitem', { name: item, exact: true }).click();
}

/** A page of the host whose test hook reports, once the hook stands. */
export async function openReportingPage(browser: Browser, host: TestHost): Promise<Page> {
  const context = await host.context(browser);
  await context.addInitScript(() => {
    (window as unknown as { __TSR_PAGE_TEST__: string }).__TSR_PAGE_TEST__ = 'report';
    // Every toast's text as it appears: one shown while the page still starts
    // may be gone again by the time a test can look for it.
    const seen: string[] = [];
    (window as unknown as { __toastsSeen: string[] }).__toastsSeen = seen;
    const shown = new WeakMap<Element, string>();
    new MutationObserver(() => {
      for (const toast of document.querySelectorAll('.toast')) {
        const text = toast.textContent ?? '';
        if (text && shown.get(toast) !== text) {
          shown.set(toast, text);
          seen.push(text);
        }
      }
    }).observe(document, { childList: true, subtree: true, characterData: true });
  });
  const page = await context.newPage();
  await page.goto(host.url);
  await page.waitForFunction(() => !!window.__tsrPage, undefined, { timeout: 60_000 });
  return page;
}

/** The texts of every toast the reporting page has shown so far, in order. */
export const toastsSeen = (page: Page): Promise<string[]> =>
  page.evaluate(() => (window as unknown as { __toastsSeen?: string[] }).__toastsSeen ?? []);

/** The test host over a private home whose dialogs answer from the file `answers`, and its reporting page. */
export async function openScriptedWindow(browser: Browser, home: string, answers: string): Promise<{ host: TestHost; page: Page }> {
  const host = await startTestHost([], undefined, { home, env: { TSR_TEST_DIALOG_ANSWERS: answers } });
  return { host, page: await openReportingPage(browser, host) };
}

/**
 * Accepts the terms of use as a person would: scrolls their text to its end,
 * which enables the accept button, then presses it.
 */
export async function acceptTerms(page: Page): Promise<void> {
  const text = page.locator('.terms-gate .terms-text');
  await text.waitFor();
  await text.evaluate((area) => {
    area.scrollTop = area.scrollHeight;
    area.dispatchEvent(new Event('scroll'));
  });
  await page.locator('.terms-gate .btn-primary').click();
}
