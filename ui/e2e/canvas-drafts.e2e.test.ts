// A tool's draft on the real page behind the test host: with the stitch
// view on, a corner dragged with the node tool shows the shape as dragged on
// the surface above the stitch picture while the original gives way, and
// the release puts the object back on its own layer with its new corner.
// Screenshots go to TSR_DRAFT_SHOTS when it is set.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, openEditorPage, screenshots, startEditorSession } from './editor-page';

let session: EditorSession;
let page: Page;
let toScreen: (x: number, y: number) => [number, number];
const shot = screenshots(() => page, process.env.TSR_DRAFT_SHOTS);

beforeAll(async () => {
  session = await startEditorSession('tsr-drafts-');
  page = await openEditorPage(session.browser, session.host, {}, '.ss-canvas-wrap .ss-hoop-frame');
  const frame = (await page.locator('.ss-hoop-frame').boundingBox())!;
  const hoopMm = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.hoop.widthMm);
  const px = frame.width / hoopMm;
  toScreen = (x, y) => [frame.x + frame.width / 2 + x * px, frame.y + frame.height / 2 + y * px];
});

afterAll(async () => {
  await session?.close();
});

/** Where an object is drawn: on the objects' layer, among the drafts, and the outline's path text there. */
const drawnAt = (id: string) =>
  page.evaluate((id) => {
    const drawn = [...document.querySelectorAll(`.ss-overlay-surface .ss-objects [data-object-id="${CSS.escape(id)}"]`)];
    const draft = drawn.find((e) => e.closest('.ss-drafts'));
    return {
      inObjects: drawn.some((e) => !e.closest('.ss-drafts')),
      inDrafts: draft !== undefined,
      draftOutline: draft?.querySelector('.ov-selected')?.getAttribute('d') ?? null,
    };
  }, id);

describe('a node drag over the stitch picture', () => {
  it('shows the draft above the picture, hides the original meanwhile and commits on release', async () => {
    await page.keyboard.press('5');
    await page.mouse.move(...toScreen(-20, -15));
    await page.mouse.down();
    await page.mouse.move(...toScreen(0, 5), { steps: 6 });
    await page.mouse.up();
    const id = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects.at(-1)!.id);
    await page.evaluate(() => {
      const { view } = window.__tsrPage!;
      view.getState().setLiveCalc(true);
      view.getState().setStitchView(true);
    });
    await page.waitForFunction((id) => window.__tsrPage!.view.getState().stitchPictureIds.split('\n').includes(id), id, { timeout: 60_000 });
    await page.keyboard.press('2');
    await expect.poll(() => page.locator('.ss-node').count()).toBe(4);
    expect(await drawnAt(id)).toEqual({ inObjects: true, inDrafts: false, draftOutline: null });

    await page.mouse.move(...toScreen(0, 5));
    await page.mouse.down();
    await page.mouse.move(...toScreen(8, 12), { steps: 6 });
    await expect.poll(async () => (await drawnAt(id)).inDrafts).toBe(true);
    const during = await drawnAt(id);
    expect(during.inObjects).toBe(false);
    // The outline runs through the dragged corner, and the picture lies on the surface below.
    const numbers = (during.draftOutline ?? '').match(/-?\d+(\.\d+)?/g)!.map(Number);
    const corners = numbers.flatMap((x, i) => (i % 2 === 0 ? [[x, numbers[i + 1]!]] : []));
    expect(corners.some(([x, y]) => Math.abs(x! - 8) < 0.5 && Math.abs(y! - 12) < 0.5)).toBe(true);
    expect(
      await page.evaluate(() => {
        const picture = document.querySelector('.ss-stitch-canvas');
        const drafts = document.querySelector('.ss-overlay-surface .ss-drafts');
        return !!picture && !!drafts && (picture.compareDocumentPosition(drafts) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
      }),
    ).toBe(true);
    await shot('node-drag-draft');

    await page.mouse.up();
    await expect.poll(async () => (await drawnAt(id)).inDrafts).toBe(false);
    expect((await drawnAt(id)).inObjects).toBe(true);
    const committed = await page.evaluate(
      (id) => window.__tsrPage!.documents.editor.getState().project.objects.find((o) => o.id === id)!.path.subpaths[0]!.anchors.map((a) => [a.p.x, a.p.y]),
      id,
    );
    expect(committed.some(([x, y]) => Math.abs(x! - 8) < 0.5 && Math.abs(y! - 12) < 0.5)).toBe(true);
  });
});
