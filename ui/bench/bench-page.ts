// What the interface timings share: the real page of the test host in
// chromium, 1400 × 900 px, and the 300-object reference design (100 fills,
// 100 running lines and 100 satin lines over 90 × 90 mm) committed into it.
import type { Browser, Page } from 'playwright-core';
import { inject } from 'vitest';
import { hostContext, launchBrowser } from '../e2e/browser';

export async function openBenchPage(): Promise<{ browser: Browser; page: Page }> {
  const browser = await launchBrowser();
  const context = await hostContext(browser);
  await context.addInitScript(() => {
    (window as unknown as { __TSR_PAGE_TEST__: string }).__TSR_PAGE_TEST__ = 'report-en';
  });
  const page = await context.newPage();
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.goto(inject('hostUrl'));
  await page.waitForFunction(() => !!window.__tsrPage && !!document.querySelector('.ss-canvas-wrap svg'), undefined, { timeout: 60_000 });
  return { browser, page };
}

/** Commits the reference design; `grouped` puts the first three of every ten objects in a group, `selectAll` selects them all. */
export async function commitReferenceDesign(page: Page, options: { grouped: boolean; selectAll: boolean }): Promise<void> {
  await page.evaluate(async ({ grouped, selectAll }) => {
    const { documents } = window.__tsrPage!;
    const editor = documents.editor.getState();
    const a = (x: number, y: number) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
    const modes = ['fill', 'running', 'satin'] as const;
    const objects = Array.from({ length: 300 }, (_, i) => {
      const x = -45 + (i % 20) * 4.5;
      const y = -45 + Math.floor(i / 20) * 6;
      const mode = modes[i % 3]!;
      const closed = mode === 'fill';
      const anchors = closed ? [a(x, y), a(x + 3.5, y), a(x + 3.5, y + 4.5), a(x, y + 4.5)] : [a(x, y), a(x + 2, y + 4), a(x + 3.5, y + 1)];
      return {
        id: `o${i}`, name: `o${i}`, path: { subpaths: [{ closed, anchors }] }, colorId: editor.project.palette[i % editor.project.palette.length]!.id,
        params: documents.core.defaultStitchParams(mode), visible: true, locked: false,
        ...(grouped && i % 10 < 3 ? { groupId: `g${Math.floor(i / 10)}` } : {}),
      };
    });
    editor.commit({ ...editor.project, objects: objects as never }, selectAll ? objects.map((o) => o.id) : []);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }, options);
}
