// The harness page's editor canvas over the canvas sample design, as the
// stitch picture, density heat and position picture tests open it: the
// sample's stores are on `window.__canvasSample` once it is ready.
import type { Browser, Page } from 'playwright-core';
import { inject } from 'vitest';
import { hostContext } from './browser';

export type CanvasSample = typeof import('../testing/preview-harness/canvas-sample') extends { mountCanvasSample: (...a: never[]) => Promise<infer S> } ? S : never;

declare global {
  interface Window {
    __canvasSample?: CanvasSample;
  }
}

/** The sample page; `painter` forces the stitch picture's painter, which on SwiftShader would be the 2D one. */
export async function openCanvasSample(browser: Browser, painter?: 'webgl' | '2d'): Promise<Page> {
  const context = await hostContext(browser);
  if (painter) await context.addInitScript((painter) => localStorage.setItem('hemforge.stitchPainter', painter), painter);
  const page = await context.newPage();
  await page.setViewportSize({ width: 1000, height: 660 });
  await page.goto(new URL('/preview-harness.html?sample=canvas', inject('hostUrl')).href);
  await page.waitForFunction(() => document.documentElement.dataset.canvasSample === 'ready', undefined, { timeout: 60_000 });
  return page;
}
