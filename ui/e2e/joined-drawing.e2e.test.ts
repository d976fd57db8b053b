// Drawing into one region of a connected (joined) symmetry on the real page,
// driven with the mouse: a freehand stroke from outside the region into it
// and back out becomes one joined area in one undo step, mirrored into every
// region. Screenshots go to TSR_JOINED_SHOTS when it is set.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SHOTS = process.env.TSR_JOINED_SHOTS;

let session: EditorSession;
let page: Page;

const shot = screenshots(() => page, SHOTS);

/** Screen point of a design point, taken from the hoop frame's place and size. */
let toScreen: (x: number, y: number) => [number, number];

beforeAll(async () => {
  session = await startEditorSession('tsr-joined-');
  page = await openEditorPage(session.browser, session.host, {}, '.ss-canvas-wrap .ss-hoop-frame');
  const frame = (await page.locator('.ss-hoop-frame').boundingBox())!;
  const hoopMm = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.hoop.widthMm);
  const px = frame.width / hoopMm;
  toScreen = (x, y) => [frame.x + frame.width / 2 + x * px, frame.y + frame.height / 2 + y * px];
});

afterAll(async () => {
  await session?.close();
});

const state = () =>
  page.evaluate(() => {
    const { project, past } = window.__tsrPage!.documents.editor.getState();
    const links = Object.values(project.symmetryLinks ?? {}) as {
      id: string;
      joined?: { sector: number; source: { path: { subpaths: { closed: boolean }[] } } };
    }[];
    return {
      undoSteps: past.length,
      links: links.map((l) => ({ sector: l.joined?.sector, closed: l.joined?.source.path.subpaths[0]?.closed })),
      linked: project.objects.filter((o) => o.symmetry?.linkId === links[0]?.id).length,
      objects: project.objects.length,
    };
  });

describe('drawing into a joined symmetry region', () => {
  it('turns a freehand stroke from outside the region and back out into one joined area in one undo step', async () => {
    // Two mirror lines through the hoop centre; region 1 is the quarter right of and below it.
    await page.evaluate(() => {
      const editor = window.__tsrPage!.documents.editor;
      editor.getState().addSymmetryAxis('Symmetry axis');
      const axisId = Object.keys(editor.getState().project.symmetryAxes ?? {})[0]!;
      editor.getState().editSymmetryAxis(axisId, { count: 2, center: { x: 0, y: 0 }, angleDeg: 0 });
      window.__tsrPage!.view.getState().setSymmetryView(editor.getState().activeTabId, { axisId, enabled: false, joined: true, sector: 0 });
    });
    await page.keyboard.press('p');
    const before = await state();
    const corners: [number, number][] = [[-8, 6], [18, 14], [-8, 26]];
    const points: [number, number][] = [];
    for (let i = 0; i < 80; i++) {
      const [a, b] = i < 40 ? [corners[0]!, corners[1]!] : [corners[1]!, corners[2]!];
      const t = (i % 40) / 40;
      points.push([a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t]);
    }
    points.push(corners[2]!);
    await page.mouse.move(...toScreen(...points[0]!));
    await page.mouse.down();
    for (const p of points.slice(1)) await page.mouse.move(...toScreen(...p));
    // The live stroke is already the region's shape: closed along the mirror line it crossed.
    await expect.poll(() => page.locator('polygon.ss-freehand-live').count()).toBe(1);
    await shot('1-joined-stroke');
    await page.mouse.up();
    await expect.poll(async () => (await state()).links).toEqual([{ sector: 0, closed: true }]);
    const after = await state();
    expect(after.undoSteps).toBe(before.undoSteps + 1);
    expect(after.linked).toBe(after.objects);
    expect(after.objects).toBeGreaterThan(0);
    await shot('2-joined-shape');
  });
});
