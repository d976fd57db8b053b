// The appliqué contour tool and the in-the-hoop overlay on the real page
// behind the test host: a drawn rectangle gets its patch from the tool
// rail's strip, and a rectangle made into a pouch shows its opening, whose
// end is dragged shorter. Screenshots go to TSR_TOOL_SHOTS when it is set.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, centreOf, openEditorPage, screenshots, startEditorSession } from './editor-page';

let session: EditorSession;
let page: Page;
const shot = screenshots(() => page, process.env.TSR_TOOL_SHOTS);
let toScreen: (x: number, y: number) => [number, number];
let pxPerMm = 1;

const editorState = <T>(read: string) => page.evaluate((body) => new Function('s', `return ${body}`)(window.__tsrPage!.documents.editor.getState()) as T, read);

beforeAll(async () => {
  session = await startEditorSession('tsr-patch-');
  page = await openEditorPage(session.browser, session.host, {}, '.ss-canvas-wrap .ss-hoop-frame');
  const frame = (await page.locator('.ss-hoop-frame').boundingBox())!;
  const hoopMm = await editorState<number>('s.project.hoop.widthMm');
  pxPerMm = frame.width / hoopMm;
  toScreen = (x, y) => [frame.x + frame.width / 2 + x * pxPerMm, frame.y + frame.height / 2 + y * pxPerMm];
  // A 40 × 30 mm rectangle, selected once drawn.
  await page.keyboard.press('5');
  await page.mouse.move(...toScreen(-20, -15));
  await page.mouse.down();
  await page.mouse.move(...toScreen(20, 15), { steps: 6 });
  await page.mouse.up();
  await page.waitForFunction(() => window.__tsrPage!.documents.editor.getState().selection.length === 1);
});

afterAll(async () => {
  await session?.close();
});

describe('the appliqué contour tool', () => {
  it('outlines the selection and creates the patch at the bottom of the list in one undo step', async () => {
    await page.locator('[data-help-key="applique"]').click();
    const create = page.locator('.contour-strip button.btn-primary');
    await expect.poll(() => create.isEnabled(), { timeout: 30_000 }).toBe(true);
    expect(await page.locator('.applique-contour-preview-line').count()).toBe(1);
    await shot('contour-strip');
    const steps = await editorState<number>('s.past.length');
    await create.click();
    await expect.poll(() => editorState<number>('s.project.objects.length')).toBe(2);
    expect(await editorState<unknown>('s.project.objects[0].params')).toMatchObject({ mode: 'applique', isPatch: true });
    expect(await editorState<number>('s.past.length')).toBe(steps + 1);
    expect(await page.locator('.contour-strip').count()).toBe(0);
    await page.keyboard.press('Control+z');
    await expect.poll(() => editorState<number>('s.project.objects.length')).toBe(1);
  });
});

describe('the in-the-hoop overlay', () => {
  it('shows the opening, seam and cutting line of a selected pouch and drags its end shorter in one undo step', async () => {
    await page.evaluate(() => {
      const state = window.__tsrPage!.documents.editor.getState();
      const rect = state.project.objects[0]!;
      const corners = rect.path.subpaths[0]!.anchors.map((anchor) => anchor.p);
      const edges = corners.map((p, i) => Math.hypot(corners[(i + 1) % corners.length]!.x - p.x, corners[(i + 1) % corners.length]!.y - p.y));
      const around = edges.reduce((sum, e) => sum + e, 0);
      // 20 mm centred on the outline's first edge, whichever way it runs.
      const first = edges[0]!;
      state.updateParams(rect.id, {
        mode: 'ith', kind: 'turn-flat', stitchLenMm: 2.5, passes: 2, frontSeamOffsetMm: 0.5, allowanceMm: 5,
        openings: [{ ring: 0, position: first / 2 / around, lengthMm: 20, purpose: 'turn' }],
        layers: [{ id: 'front', name: 'ith.layer.front', location: 'top', face: 'right' }, { id: 'back', name: 'ith.layer.back', location: 'top', face: 'wrong' }],
        steps: [{ id: 'placement', kind: 'placement' }, { id: 'front', kind: 'action', messageKey: 'ith.action.front', layerIds: ['front'] }, { id: 'fix', kind: 'fix' },
          { id: 'motif', kind: 'motif', objectIds: [] }, { id: 'back', kind: 'action', messageKey: 'ith.action.back', layerIds: ['back'] }, { id: 'seam', kind: 'seam' },
          { id: 'finish', kind: 'finish', messageKey: 'ith.finish.flat' }],
        preparedPartIds: [],
      } as never);
      state.setSelection([rect.id]);
      state.setTool('select');
    });
    const end = page.locator('.ith-gap circle[data-handle^="ith:opening:0:end@"]');
    await end.waitFor({ timeout: 15_000 });
    await expect.poll(() => page.locator('.ith-overlay .ith-seam').count(), { timeout: 30_000 }).toBe(1);
    expect(await page.locator('.ith-overlay .ith-cut').count()).toBe(1);
    await shot('ith-overlay');
    const from = await centreOf(page, '.ith-gap circle[data-handle^="ith:opening:0:end@"]');
    const centre = await centreOf(page, '.ith-gap circle[data-handle^="ith:opening:0:center@"]');
    // 5 mm towards the opening's middle, along the outline.
    const d = Math.hypot(centre.x - from.x, centre.y - from.y);
    const to = { x: from.x + ((centre.x - from.x) / d) * 5 * pxPerMm, y: from.y + ((centre.y - from.y) / d) * 5 * pxPerMm };
    const steps = await editorState<number>('s.past.length');
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 6 });
    await page.mouse.up();
    await expect.poll(() => editorState<number>('s.project.objects[0].params.openings[0].lengthMm')).toBeCloseTo(15, 0);
    expect(await editorState<number>('s.past.length')).toBe(steps + 1);
  });
});
