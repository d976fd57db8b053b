// The design, background picture and preview panels on the real page
// behind the test host: the preview plays a dropped design to its end at
// 16×, steps one stitch at a time and keeps each tab's zoom; the design's
// palette hands a removed colour's objects to the chosen replacement; the
// selected background picture takes its place, width and quarter turns;
// a turned free hoop keeps its turn mark in view at the smallest window.
// Screenshots go to TSR_DESIGN_SHOTS when it is set.
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, dropDesign, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SAMPLE = fs.readFileSync(new URL('./fixtures/canvas-sample.tsr', import.meta.url));
const SHOTS = process.env.TSR_DESIGN_SHOTS;

let session: EditorSession;
let page: Page;
const shot = screenshots(() => page, SHOTS);

async function openPanel(id: string): Promise<void> {
  const button = page.locator(`.sidebar-rail-btn[data-panel="${id}"]`);
  if ((await button.getAttribute('aria-pressed')) !== 'true') await button.click();
  await page.locator(`.sidebar-panel-body[data-panel-body="${id}"]`).waitFor();
}

const counter = () => page.locator('.preview-counter').innerText();
const position = async () => Number((await counter()).match(/Stitch ([\d,]+) of/)![1]!.replace(/,/g, ''));
const length = async () => Number((await counter()).match(/of ([\d,]+)/)![1]!.replace(/,/g, ''));

beforeAll(async () => {
  session = await startEditorSession('tsr-design-');
  page = await openEditorPage(session.browser, session.host);
  await dropDesign(page, SAMPLE, 'canvas-sample.tsr', 'Canvas sample');
});

afterAll(async () => {
  await session?.close();
});

describe('the preview panel', () => {
  it('shows the whole plan, steps one stitch at a time and plays to the end at 16×', async () => {
    await openPanel('preview');
    await page.locator('.preview-canvas').waitFor();
    const n = await length();
    expect(n).toBeGreaterThan(100);
    expect(await position()).toBe(n);
    await shot('preview-panel');

    await page.getByRole('button', { name: 'Back to the start' }).click();
    expect(await position()).toBe(0);
    const forward = page.getByRole('button', { name: 'One stitch forward' });
    await forward.click();
    await forward.click();
    expect(await position()).toBe(2);
    await page.getByRole('button', { name: 'One stitch back' }).click();
    expect(await position()).toBe(1);

    await page.locator('.preview-speed', { hasText: '16×' }).click();
    expect(await page.locator('.preview-speed', { hasText: '16×' }).getAttribute('aria-pressed')).toBe('true');
    await page.getByRole('button', { name: 'Play', exact: true }).click();
    // A machine stop halts playback; continuing plays on until the end.
    await page.waitForFunction(
      () => {
        const resume = document.querySelector<HTMLButtonElement>('.preview-stop button');
        resume?.click();
        const text = document.querySelector('.preview-counter')?.textContent ?? '';
        const [, i, n] = text.replace(/,/g, '').match(/(\d+) of (\d+)/) ?? [];
        return i !== undefined && i === n;
      },
      undefined,
      { timeout: 0, polling: 100 },
    );
    expect(await position()).toBe(n);
    await expect.poll(() => page.getByRole('button', { name: 'Play', exact: true }).count()).toBe(1);
  });

  it('keeps the zoom of each tab and stops zooming in at 16×', async () => {
    const zoomIn = page.getByRole('button', { name: 'Zoom in' });
    await zoomIn.click();
    expect(await page.locator('.preview-zoom-badge').innerText()).toBe('150 %');
    for (let i = 0; i < 8; i++) if (await zoomIn.isEnabled()) await zoomIn.click();
    expect(await zoomIn.isDisabled()).toBe(true);
    expect(await page.locator('.preview-zoom-badge').innerText()).toBe('1,600 %');

    const sampleTab = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().activeTabId);
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().newTab());
    await expect.poll(() => page.locator('.preview-zoom-badge').count()).toBe(0);
    await page.evaluate((id) => window.__tsrPage!.documents.editor.getState().switchTab(id), sampleTab);
    await expect.poll(() => page.locator('.preview-zoom-badge').innerText()).toBe('1,600 %');
    await page.getByRole('button', { name: 'Fit to view' }).click();
    await expect.poll(() => page.locator('.preview-zoom-badge').count()).toBe(0);
  });
});

describe('the design panel', () => {
  it('asks for a replacement before a used colour goes, and hands its objects to it', async () => {
    await openPanel('design');
    const before = await page.evaluate(() => {
      const { project } = window.__tsrPage!.documents.editor.getState();
      const used = project.objects[0]!.colorId;
      return { used, palette: project.palette.map((p) => p.id), users: project.objects.filter((o) => o.colorId === used).length };
    });
    expect(before.palette.length).toBeGreaterThan(1);
    const row = page.locator(`.design-palette-row[data-color-id="${before.used}"]`);
    expect(await row.innerText()).toContain('in use');
    await row.locator('.design-palette-more').click();
    await page.getByRole('menuitem', { name: 'Remove' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    const remove = dialog.getByRole('button', { name: 'Remove', exact: true });
    expect(await remove.isDisabled()).toBe(true);
    await shot('palette-replacement');
    await dialog.getByRole('radio').first().click();
    await remove.click();

    const after = await page.evaluate((old) => {
      const { project } = window.__tsrPage!.documents.editor.getState();
      return { palette: project.palette.map((p) => p.id), old: project.objects.filter((o) => o.colorId === old).length };
    }, before.used);
    expect(after.palette).toEqual(before.palette.filter((id) => id !== before.used));
    expect(after.old).toBe(0);
  });
});

describe('the background picture section', () => {
  it('places, sizes and turns the selected picture, its height following the width', async () => {
    await page.evaluate(() => {
      const { editor } = window.__tsrPage!.documents;
      editor.getState().setImage({ dataUrl: 'data:image/png;base64,', xMm: -20, yMm: -15, widthMm: 40, heightMm: 30, opacity: 0.5, visible: true });
      editor.getState().selectImage();
    });
    await openPanel('props');
    const panel = page.locator('.sidebar-panel-body[data-panel-body="props"]');
    await panel.locator('.design-bg').waitFor();
    const typeInto = async (label: string, text: string) => {
      const input = panel.getByRole('textbox', { name: label, exact: true });
      await input.click();
      await input.fill(text);
      await input.press('Enter');
    };
    await typeInto('X (mm)', '12.5');
    await typeInto('Width (mm)', '100');
    expect(await panel.locator('.design-bg-height').innerText()).toBe('75.0 mm');
    await panel.getByTitle('Turn a quarter to the right').click();
    const image = () => page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.image!);
    expect(await image()).toMatchObject({ xMm: 12.5, widthMm: 100, heightMm: 75, rotationDeg: 90 });
    const left = panel.getByTitle('Turn a quarter to the left');
    await left.click();
    await left.click();
    expect((await image()).rotationDeg).toBe(270);
    await shot('background-picture');
  });
});

describe('the re-hooping panel at 1000 px', () => {
  it('shows the turn mark of a turned free hoop whole', async () => {
    await page.evaluate(() => {
      const { editor } = window.__tsrPage!.documents;
      window.__tsrPage!.view.getState().setMultiHoop({ enabled: true, mode: 'manual' });
      editor.getState().setMultiHoopMode('manual');
      editor.getState().setManualHoops([{ x: -60, y: -50, w: 100, h: 100, rot: 90 }]);
    });
    await openPanel('rehoop');
    const mark = page.locator('.free-hoop-turned').first();
    await mark.waitFor();
    const [markBox, itemBox] = await Promise.all([mark.boundingBox(), page.locator('.free-hoop').first().boundingBox()]);
    expect(markBox!.x + markBox!.width).toBeLessThanOrEqual(itemBox!.x + itemBox!.width);
    const cut = await mark.evaluate((node) => {
      const name = node.parentElement!;
      return name.scrollWidth > name.clientWidth + 0.5;
    });
    expect(cut).toBe(false);
    await shot('free-hoop-turned');
  });
});

describe('the tab bar', () => {
  it('renames a stitch-file tab, and the name stays through a switch away and back', async () => {
    await page.evaluate(() => {
      const { stitchFiles } = window.__tsrPage!.documents;
      const stitches = [0, 1, 2, 3].map((i) => ({ x: i * 10, y: 0, cmd: 'stitch' as const }));
      stitchFiles.getState().openPlan('Machine file', 'dst', [{ id: 'b1', color: { id: 'c1', name: 'Black', hex: '#000000' }, stitches }]);
    });
    const tab = page.locator('.ss-tab[data-tab-kind="stitch"]');
    await tab.waitFor();
    await tab.dblclick();
    const field = page.locator('.ss-tab-name-input');
    await field.fill('  Badge  ');
    await field.press('Enter');
    expect(await tab.locator('.ss-tab-name').innerText()).toBe('Badge');

    await page.locator('.ss-tab[data-tab-kind="design"]').first().click();
    await expect.poll(() => tab.getAttribute('aria-selected')).toBe('false');
    await tab.click();
    await expect.poll(() => tab.getAttribute('aria-selected')).toBe('true');
    expect(await tab.locator('.ss-tab-name').innerText()).toBe('Badge');
    const stored = await page.evaluate(() => window.__tsrPage!.documents.stitchFiles.getState().active()!.doc.name);
    expect(stored).toBe('Badge');
    // A name of blanks keeps the one there was.
    await tab.dblclick();
    await field.fill('   ');
    await field.press('Enter');
    expect(await tab.locator('.ss-tab-name').innerText()).toBe('Badge');
    await page.locator('.ss-tab[data-tab-kind="design"]').first().click();
  });
});

describe('the tool rail', () => {
  it('opens the shape flyout from the shapes button, and a chosen shape takes the shape tool', async () => {
    await page.locator('.ss-tab[data-tab-kind="design"]').first().click();
    const shapes = page.locator('.rail-btn[data-help-key="shape"]');
    await shapes.click();
    const flyout = page.getByRole('menu', { name: 'Shape' });
    await flyout.waitFor();
    expect(await flyout.getByRole('menuitemradio').count()).toBe(18);
    await shot('shape-flyout');
    await flyout.getByRole('menuitemradio', { name: 'Heart' }).click();
    await expect.poll(() => flyout.count()).toBe(0);
    const chosen = await page.evaluate(() => ({
      tool: window.__tsrPage!.documents.editor.getState().activeTool,
      shape: window.__tsrPage!.view.getState().shapeId,
    }));
    expect(chosen).toEqual({ tool: 'shape', shape: 'heart' });
    // A second press on the button closes it again; Escape does too.
    await shapes.click();
    await flyout.waitFor();
    await shapes.click();
    await expect.poll(() => flyout.count()).toBe(0);
    await shapes.click();
    await flyout.waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => flyout.count()).toBe(0);
  });
});
