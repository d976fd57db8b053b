// The node commands on the real page behind the test host: a right click on
// an anchor with the node tool shows the node entries of the context menu,
// Connect there joins two lines' ends in one undo step, and the cover gap
// entry toggles a gap on an appliqué; on a touch-first device the context
// bar's node row does the same. Screenshots go to TSR_NODE_SHOTS when set.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SHOTS = process.env.TSR_NODE_SHOTS;

let session: EditorSession;
let page: Page;

const shot = screenshots(() => page, SHOTS);

/** Two running lines ("left", "right") whose inner ends face each other, and an appliqué hexagon ("patch"). */
async function setUpDesign() {
  await page.evaluate(() => {
    const { editor, core } = window.__tsrPage!.documents;
    const colorId = editor.getState().project.palette[0]?.id ?? '';
    const at = (points: number[][]) => points.map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false }));
    const object = (id: string, closed: boolean, points: number[][], mode: 'running' | 'applique') => ({
      id,
      name: id,
      path: { subpaths: [{ closed, anchors: at(points) }] },
      colorId,
      params: core.defaultStitchParams(mode),
      visible: true,
      locked: false,
    });
    const hexagon = Array.from({ length: 6 }, (_, i) => [12 * Math.cos((i * Math.PI) / 3), 20 + 12 * Math.sin((i * Math.PI) / 3)]);
    editor.getState().addObjects([
      object('left', false, [[-35, -20], [-20, -30], [-8, -20]], 'running'),
      object('right', false, [[8, -20], [20, -30], [35, -20]], 'running'),
      object('patch', true, hexagon, 'applique'),
    ]);
  });
}

const state = () =>
  page.evaluate(() => {
    const s = window.__tsrPage!.documents.editor.getState();
    const patch = s.project.objects.find((o) => o.id === 'patch');
    return {
      past: s.past.length,
      ids: s.project.objects.map((o) => o.id),
      anchors: s.project.objects.find((o) => o.id === 'left')?.path.subpaths[0]?.anchors.length ?? 0,
      gaps: (patch?.params as { coverGaps?: unknown[] } | undefined)?.coverGaps ?? [],
    };
  });

/** The screen centre of an anchor's mark. */
async function nodeAt(key: string): Promise<[number, number]> {
  const box = (await page.locator(`[data-node="${key}"]`).boundingBox())!;
  return [box.x + box.width / 2, box.y + box.height / 2];
}

async function chooseNodes(...keys: string[]) {
  await page.mouse.click(...(await nodeAt(keys[0]!)));
  await page.keyboard.down('Shift');
  for (const key of keys.slice(1)) await page.mouse.click(...(await nodeAt(key)));
  await page.keyboard.up('Shift');
  await expect.poll(() => page.locator('.ss-node.is-selected').count()).toBe(keys.length);
}

async function useNodeTool(selection: string[]) {
  await page.evaluate((ids) => window.__tsrPage!.documents.editor.getState().setSelection(ids), selection);
  await page.keyboard.press('2');
  await page.waitForFunction(() => window.__tsrPage!.documents.editor.getState().activeTool === 'node');
  await expect.poll(() => page.locator('.ss-node').count()).toBeGreaterThan(0);
}

const menuItems = () => page.locator('.ctx-menu .ctx-item').evaluateAll((items) => items.map((i) => (i as HTMLButtonElement).disabled ? `(${i.textContent})` : i.textContent));

afterAll(async () => {
  await session?.close();
});

describe('node commands with the mouse', () => {
  beforeAll(async () => {
    session = await startEditorSession('tsr-nodecmds-');
    page = await openEditorPage(session.browser, session.host, {}, '.ss-canvas-wrap .ss-hoop-frame');
    await setUpDesign();
  });

  it('a right click on an anchor shows the node entries, acting on that anchor', async () => {
    await useNodeTool(['left', 'right']);
    const anchor = await nodeAt('left:0:1');
    await page.mouse.move(...anchor);
    await page.mouse.click(...anchor, { button: 'right' });
    await page.locator('.ctx-menu').waitFor();
    const items = await menuItems();
    expect(items).toEqual(expect.arrayContaining(['Delete node', 'Smooth or sharpen node', '(Connect)', 'Open path here']));
    expect(items).not.toContain('Delete');
    await shot('1-node-menu');
    const before = await state();
    await page.locator('.ctx-menu .ctx-item', { hasText: 'Delete node' }).click();
    await expect.poll(async () => (await state()).anchors).toBe(2);
    expect((await state()).past).toBe(before.past + 1);
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().routeUndo());
    await expect.poll(async () => (await state()).anchors).toBe(3);
  });

  it('Connect in the menu joins two lines’ ends in one undo step', async () => {
    await chooseNodes('left:0:2', 'right:0:0');
    await page.mouse.click(...(await nodeAt('right:0:0')), { button: 'right' });
    await page.locator('.ctx-menu .ctx-item', { hasText: 'Connect' }).waitFor();
    expect(await menuItems()).toContain('Connect');
    const before = await state();
    await page.locator('.ctx-menu .ctx-item', { hasText: 'Connect' }).click();
    await expect.poll(async () => (await state()).ids).toEqual(['left', 'patch']);
    expect((await state()).past).toBe(before.past + 1);
    expect((await state()).anchors).toBe(6);
    expect(await page.locator('.ss-node.is-selected').count()).toBe(0);
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().routeUndo());
    await expect.poll(async () => (await state()).ids).toEqual(['left', 'right', 'patch']);
  });

  it('the cover gap entry leaves a gap on an appliqué and closes it again', async () => {
    await useNodeTool(['patch']);
    await chooseNodes('patch:0:1', 'patch:0:2', 'patch:0:3');
    await page.mouse.click(...(await nodeAt('patch:0:2')), { button: 'right' });
    await page.locator('.ctx-menu .ctx-item', { hasText: 'Leave cover open here' }).click();
    await expect.poll(async () => (await state()).gaps).toEqual([{ sub: 0, from: 1, to: 3 }]);
    await expect.poll(() => page.locator('.ss-node-gap').count()).toBe(1);
    await shot('2-cover-gap');
    await page.mouse.click(...(await nodeAt('patch:0:2')), { button: 'right' });
    await page.locator('.ctx-menu .ctx-item', { hasText: 'Close cover gap' }).click();
    await expect.poll(async () => (await state()).gaps).toEqual([]);
    await expect.poll(() => page.locator('.ss-node-gap').count()).toBe(0);
  });
});

describe('node commands on a touch-first device', () => {
  beforeAll(async () => {
    await page.context().close();
    const context = await session.host.context(session.browser, { hasTouch: true });
    await context.addInitScript(() => {
      (window as unknown as { __TSR_PAGE_TEST__: string }).__TSR_PAGE_TEST__ = 'report-en';
      Object.defineProperty(Navigator.prototype, 'maxTouchPoints', { get: () => 5 });
      const media = window.matchMedia.bind(window);
      window.matchMedia = (query: string) => {
        const list = media(query);
        if (query.includes('coarse')) Object.defineProperty(list, 'matches', { get: () => true });
        return list;
      };
    });
    page = await context.newPage();
    await page.setViewportSize({ width: 1000, height: 660 });
    await page.goto(session.host.url);
    await page.waitForFunction(() => !!window.__tsrPage, undefined, { timeout: 60_000 });
    await page.locator('.ss-canvas-wrap .ss-hoop-frame').waitFor();
    // The session may bring back the design of the run above; start from an empty one.
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().newTab());
    await setUpDesign();
  });

  it('shows the node row, with Connect usable once two ends that join are chosen', async () => {
    await useNodeTool(['left', 'right']);
    const bar = page.locator('.ss-ctx-bar');
    await bar.waitFor();
    const buttons = () => bar.locator('.ss-ctx-btn').evaluateAll((b) => b.map((x) => ((x as HTMLButtonElement).disabled ? `(${x.textContent})` : x.textContent)));
    expect(await buttons()).toEqual(['Smooth', '(Connect)', 'Open', 'Delete']);
    await chooseNodes('left:0:2', 'right:0:0');
    await expect.poll(buttons).toEqual(['Smooth', 'Connect', 'Open', 'Delete']);
    await shot('3-touch-bar');
    const before = await state();
    await bar.locator('.ss-ctx-btn', { hasText: 'Connect' }).click();
    await expect.poll(async () => (await state()).ids).toEqual(['left', 'patch']);
    expect((await state()).past).toBe(before.past + 1);
  });

  it('offers the cover gap in the row for a run of an appliqué’s anchors', async () => {
    await useNodeTool(['patch']);
    await chooseNodes('patch:0:4', 'patch:0:5', 'patch:0:0');
    const last = page.locator('.ss-ctx-bar .ss-ctx-btn').last();
    await expect.poll(() => last.textContent()).toBe('Cover gap');
    await last.click();
    await expect.poll(async () => (await state()).gaps).toEqual([{ sub: 0, from: 4, to: 0 }]);
    await expect.poll(() => last.textContent()).toBe('Remove cover gap');
    await last.click();
    await expect.poll(async () => (await state()).gaps).toEqual([]);
  });
});
