// The editor page the canvas, tools and panels tests drive: a private test
// host, Debian's chromium and one 1000 x 660 page in English with the canvas
// drawn, plus the small moves those tests share.
import fs from 'node:fs';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { type TestHost, launchBrowser, startTestHost } from './browser';
import { privateHome } from './host-calls';

export const CANVAS_DRAWN = '.ss-canvas-wrap .ss-overlay-surface';

/** A page of the host at the smallest window, once `ready` is drawn; English unless `scenario` names another language ("report-de"). */
export async function openEditorPage(
  browser: Browser,
  host: TestHost,
  options: Parameters<TestHost['context']>[1] = {},
  ready = CANVAS_DRAWN,
  scenario = 'report-en',
): Promise<Page> {
  const context = await host.context(browser, options);
  await context.addInitScript((scenario) => {
    (window as unknown as { __TSR_PAGE_TEST__: string }).__TSR_PAGE_TEST__ = scenario;
  }, scenario);
  const page = await context.newPage();
  await page.setViewportSize({ width: 1000, height: 660 });
  await page.goto(host.url);
  await page.waitForFunction((selector) => !!window.__tsrPage && !!document.querySelector(selector), ready, { timeout: 60_000 });
  return page;
}

export interface EditorSession {
  readonly browser: Browser;
  readonly host: TestHost;
  readonly home: string;
  close(): Promise<void>;
}

/** A browser and a test host over a private home named after `prefix`. */
export async function startEditorSession(prefix: string): Promise<EditorSession> {
  const browser = await launchBrowser();
  const home = privateHome(prefix).home;
  const host = await startTestHost([], undefined, { home });
  return {
    browser,
    host,
    home,
    async close() {
      await browser.close();
      host.stop();
      fs.rmSync(home, { recursive: true, force: true });
    },
  };
}

/** Screenshots into `folder` (an environment variable's value) when it is set. */
export function screenshots(page: () => Page, folder: string | undefined): (name: string) => Promise<void> {
  return async (name) => {
    if (!folder) return;
    fs.mkdirSync(folder, { recursive: true });
    await page().screenshot({ path: path.join(folder, `${name}.png`) });
  };
}

/** Drops a design file on the canvas, as a file manager does, and waits for its tab (up to `timeout` ms). */
export async function dropDesign(page: Page, bytes: Buffer, fileName: string, designName: string, timeout = 30_000): Promise<void> {
  await page.evaluate(
    ({ bytes, fileName }) => {
      const target = document.querySelector('.ss-canvas-wrap')!;
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], fileName));
      for (const type of ['dragenter', 'dragover', 'drop']) target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    },
    { bytes: [...bytes], fileName },
  );
  await page.waitForFunction((name) => window.__tsrPage!.documents.editor.getState().project.designName === name, designName, { timeout });
}

/** The centre of the first element the selector finds, in page pixels. */
export async function centreOf(page: Page, selector: string): Promise<{ x: number; y: number }> {
  const box = (await page.locator(selector).first().boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}
