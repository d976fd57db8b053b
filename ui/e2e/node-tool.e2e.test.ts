// The node tool on the real page behind the test host, driven with the
// mouse: a rectangle's corner dragged onto another rectangle's corner snaps
// there and is one undo step; a click on the outline adds an anchor and
// Delete removes it; Escape in the middle of a drag leaves the shape as it
// was. Screenshots of each state go to TSR_NODE_SHOTS when it is set.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SHOTS = process.env.TSR_NODE_SHOTS;

let session: EditorSession;
let page: Page;
let toScreen: (x: number, y: number) => [number, number];

const shot = screenshots(() => page, SHOTS);

const editorState = () =>
  page.evaluate(() => {
    const state = window.__tsrPage!.documents.editor.getState();
    return { past: state.past.length, ids: state.project.objects.map((o) => o.id), tool: state.activeTool };
  });

const anchorsOf = (id: string) =>
  page.evaluate(
    (id) =>
      window.__tsrPage!.documents.editor
        .getState()
        .project.objects.find((o) => o.id === id)!
        .path.subpaths[0]!.anchors.map((a) => [a.p.x, a.p.y] as [number, number]),
    id,
  );

async function drawRectangle(from: [number, number], to: [number, number]): Promise<string> {
  await page.keyboard.press('5');
  await page.mouse.move(...toScreen(...from));
  await page.mouse.down();
  await page.mouse.move(...toScreen(...to), { steps: 6 });
  await page.mouse.up();
  return (await editorState()).ids.at(-1)!;
}

let square = '';
let other = '';

/** The index of the anchor nearest to p. */
const nearest = (anchors: [number, number][], p: [number, number]) => {
  const d = anchors.map(([x, y]) => Math.hypot(x - p[0], y - p[1]));
  return d.indexOf(Math.min(...d));
};

beforeAll(async () => {
  session = await startEditorSession('tsr-nodes-');
  page = await openEditorPage(session.browser, session.host, {}, '.ss-canvas-wrap .ss-hoop-frame');
  const frame = (await page.locator('.ss-hoop-frame').boundingBox())!;
  const hoopMm = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.hoop.widthMm);
  const px = frame.width / hoopMm;
  toScreen = (x, y) => [frame.x + frame.width / 2 + x * px, frame.y + frame.height / 2 + y * px];
  other = await drawRectangle([10, -15], [25, 0]);
  square = await drawRectangle([-20, -15], [0, 5]);
  await page.evaluate((id) => window.__tsrPage!.documents.editor.getState().setSelection([id]), square);
  await page.keyboard.press('2');
  await page.waitForFunction(() => window.__tsrPage!.documents.editor.getState().activeTool === 'node');
});

afterAll(async () => {
  await session?.close();
});

describe('the node tool', () => {
  it('drags a corner onto another shape’s corner with node snapping, in one undo step', async () => {
    await page.evaluate(() => window.__tsrPage!.view.getState().setNodeSnapEnabled(true));
    await expect.poll(() => page.locator('.ss-node').count()).toBe(4);
    const original = await anchorsOf(square);
    const corner = nearest(original, [0, -15]);
    const target = (await anchorsOf(other))[nearest(await anchorsOf(other), [10, -15])]!;
    const before = await editorState();
    await page.mouse.move(...toScreen(...original[corner]!));
    await page.mouse.down();
    await page.mouse.move(...toScreen(target[0] - 0.4, target[1] + 0.3), { steps: 8 });
    await expect.poll(() => page.locator('.ss-node-snap').count()).toBe(1);
    await shot('1-node-snap');
    await page.mouse.up();
    await expect.poll(async () => (await editorState()).past).toBe(before.past + 1);
    expect((await anchorsOf(square))[corner]).toEqual(target);
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().routeUndo());
    expect(await anchorsOf(square)).toEqual(original);
    await page.evaluate(() => window.__tsrPage!.view.getState().setNodeSnapEnabled(false));
  });

  it('adds an anchor by a click on the outline and removes it with Delete', async () => {
    const before = await editorState();
    await page.mouse.click(...toScreen(-10, -15));
    await expect.poll(async () => (await anchorsOf(square)).length).toBe(5);
    expect((await anchorsOf(square)).some(([x, y]) => Math.abs(x + 10) < 0.7 && Math.abs(y + 15) < 0.1)).toBe(true);
    await expect.poll(() => page.locator('.ss-node.is-selected').count()).toBe(1);
    await shot('2-node-added');
    await page.keyboard.press('Delete');
    await expect.poll(async () => (await anchorsOf(square)).length).toBe(4);
    expect((await editorState()).past).toBe(before.past + 2);
    expect((await editorState()).ids).toContain(square);
  });

  it('drops a running node drag on Escape with nothing committed', async () => {
    const original = await anchorsOf(square);
    const before = await editorState();
    await page.mouse.move(...toScreen(...original[nearest(original, [-20, 5])]!));
    await page.mouse.down();
    await page.mouse.move(...toScreen(-30, 15), { steps: 6 });
    await shot('3-node-dragging');
    await page.keyboard.press('Escape');
    await page.mouse.up();
    expect(await anchorsOf(square)).toEqual(original);
    expect((await editorState()).past).toBe(before.past);
    await expect.poll(() => page.locator('.ss-node').count()).toBe(4);
  });
});
