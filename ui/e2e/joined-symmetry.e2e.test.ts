// Drawing a connected shape on the real page: the region buttons around the
// hoop choose, lock and unlock the drawing region over its shading, and the
// keyboard walks between them. Screenshots go to TSR_JOINED_SHOTS when it is set.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, centreOf, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SHOTS = process.env.TSR_JOINED_SHOTS;

let session: EditorSession;
let page: Page;

const shot = screenshots(() => page, SHOTS);

const region = () =>
  page.evaluate(() => {
    const { editor } = window.__tsrPage!.documents;
    const view = window.__tsrPage!.view.getState().symmetryByTab[editor.getState().activeTabId];
    return { sector: view?.sector, locked: !!view?.regionLocked };
  });

const shownSectors = () => page.$$eval('.ss-joined-zone', (all) => all.map((b) => Number((b as HTMLElement).dataset.sector)));

beforeAll(async () => {
  session = await startEditorSession('tsr-joined-');
  page = await openEditorPage(session.browser, session.host);
  await page.evaluate(() => {
    const { editor } = window.__tsrPage!.documents;
    editor.getState().addSymmetryAxis('Symmetry axis');
    const axisId = Object.keys(editor.getState().project.symmetryAxes ?? {})[0]!;
    editor.getState().editSymmetryAxis(axisId, { count: 2, angleDeg: 0 });
    window.__tsrPage!.view.getState().setSymmetryView(editor.getState().activeTabId, {
      axisId,
      joined: true,
      enabled: false,
      sector: 0,
      regionAxisCount: 2,
      regionLocked: false,
    });
  });
});

afterAll(async () => {
  await session?.close();
});

describe('the regions of a connected shape', () => {
  it('shows four numbered region buttons for two mirror lines over the shaded canvas', async () => {
    await expect.poll(shownSectors).toEqual([0, 1, 2, 3]);
    expect(await page.$$eval('.ss-joined-zone-face', (all) => all.map((f) => f.textContent))).toEqual(['1', '2', '3', '4']);
    expect(await page.locator('.ss-joined-shade').getAttribute('aria-label')).toBe('Active region 1');
    expect(await page.locator('.ss-joined-zone.is-active').getAttribute('aria-label')).toBe('Region 1');
    await shot('1-regions');
  });

  it('chooses a region by a tap, locks it by a second tap and unlocks it when held', async () => {
    await page.click('.ss-joined-zone[data-sector="2"]');
    expect(await region()).toEqual({ sector: 2, locked: false });
    expect(await page.locator('.ss-joined-shade').getAttribute('data-sector')).toBe('2');

    await page.click('.ss-joined-zone[data-sector="2"]');
    expect(await region()).toEqual({ sector: 2, locked: true });
    await expect.poll(shownSectors).toEqual([2]);
    expect(await page.locator('.ss-joined-zone.is-locked').getAttribute('aria-label')).toBe('Region 3 (locked). Hold to unlock');
    await shot('2-locked');

    const at = await centreOf(page, '.ss-joined-zone[data-sector="2"] .ss-joined-zone-face');
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.waitForTimeout(800);
    await page.mouse.up();
    expect(await region()).toEqual({ sector: 2, locked: false });
    await expect.poll(shownSectors).toEqual([0, 1, 2, 3]);
  });

  it('walks the focus along the buttons with the arrow keys, Home and End, without nudging anything', async () => {
    await page.focus('.ss-joined-zone[data-sector="0"]');
    const focused = () => page.evaluate(() => (document.activeElement as HTMLElement | null)?.dataset.sector);
    const steps: [string, string][] = [
      ['ArrowRight', '1'],
      ['ArrowDown', '2'],
      ['ArrowLeft', '1'],
      ['End', '3'],
      ['ArrowRight', '0'],
      ['Home', '0'],
      ['ArrowUp', '3'],
    ];
    for (const [key, expected] of steps) {
      await page.keyboard.press(key);
      expect(await focused()).toBe(expected);
    }
    await page.keyboard.press('Enter');
    expect(await region()).toEqual({ sector: 3, locked: false });
  });
});

describe('the node tool on a connected shape', () => {
  it('drags a node of a mirrored variant in one undo step that changes every variant, previewing the joined shape meanwhile', async () => {
    const linkId = await page.evaluate(() => {
      const { editor, core } = window.__tsrPage!.documents;
      const state = editor.getState();
      const corner = (x: number, y: number) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
      const source = {
        id: 'joined-source',
        name: 'Bar',
        path: { subpaths: [{ closed: true, anchors: [corner(0, 0), corner(20, 0), corner(20, 10), corner(0, 10)] }] },
        colorId: state.project.palette[2]?.id ?? state.project.palette[0]!.id,
        params: core.defaultStitchParams('fill'),
        visible: true,
        locked: false,
      };
      const axisId = Object.keys(state.project.symmetryAxes ?? {})[0]!;
      state.loadProject(core.createJoinedSymmetry({ ...state.project, objects: [source] }, axisId, ['joined-source'], 0));
      const link = Object.keys(editor.getState().project.symmetryLinks ?? {})[0]!;
      editor.getState().setSelection(editor.getState().project.objects.map((o) => o.id));
      editor.getState().setTool('node');
      return link;
    });
    const designState = () =>
      page.evaluate((id) => {
        const state = window.__tsrPage!.documents.editor.getState();
        const link = state.project.symmetryLinks![id] as { joined: { source: { path: { subpaths: { anchors: { p: { x: number; y: number } }[] }[] } } } };
        const xs = state.project.objects.flatMap((o) => o.path.subpaths.flatMap((s) => s.anchors.map((a) => a.p.x)));
        const ys = state.project.objects.flatMap((o) => o.path.subpaths.flatMap((s) => s.anchors.map((a) => a.p.y)));
        return {
          past: state.past.length,
          corner: link.joined.source.path.subpaths[0]!.anchors[2]!.p,
          box: [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)].map((v) => Math.round(v)),
        };
      }, linkId);
    const before = await designState();
    expect(before.box).toEqual([-20, -10, 20, 10]);
    // Variant 2 is the mirror across the horizontal line: its free corner sits at (20, −10).
    const node = `[data-node="${linkId}/joined-node/2:0:2"]`;
    await expect.poll(() => page.locator(node).count()).toBe(1);
    const from = await centreOf(page, node);
    const px = await page.evaluate(() => window.__tsrPage!.view.getState().viewport.scale);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + 2.5 * px, from.y - 2.5 * px, { steps: 3 });
    await page.mouse.move(from.x + 5 * px, from.y - 5 * px, { steps: 3 });
    await expect.poll(() => page.locator('.ss-joined-preview').count(), { timeout: 20_000 }).toBe(1);
    await shot('3-node-drag');
    await page.mouse.up();
    const after = await designState();
    expect(after.past).toBe(before.past + 1);
    // Up and right in the mirrored variant is down and right in the source.
    expect(after.corner.x).toBeCloseTo(25, 0);
    expect(after.corner.y).toBeCloseTo(15, 0);
    expect(after.box).toEqual([-25, -15, 25, 15]);
    await expect.poll(() => page.locator('.ss-joined-preview').count()).toBe(0);
  });
});
