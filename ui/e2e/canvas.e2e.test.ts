// The editor canvas on the real page behind the test host: a project file
// dropped on it opens and shows its running line, fill and satin; clicking
// the fill selects it with its frame; dragging a frame handle scales it as
// one undo step, dragging the fill moves it (copies it with Alt), a band
// selects and the round handle turns; a right click opens the object commands; the failure panel names the failing object and its step;
// the wheel zooms about the pointer; a dropped DST opens in a stitch-file
// tab that takes the shell's canvas region until a design tab is chosen
// again. Screenshots of each state go to TSR_CANVAS_SHOTS when it is set.
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type EditorSession, centreOf as centreOn, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SAMPLE = fs.readFileSync(new URL('./fixtures/canvas-sample.tsr', import.meta.url));
const DST = fs.readFileSync(new URL('../../core/tests/data/machine-files/random1.dst', import.meta.url));
const SHOTS = process.env.TSR_CANVAS_SHOTS;

let session: EditorSession;
let page: Page;

const shot = screenshots(() => page, SHOTS);

/** Drags files over the canvas and drops them, as a file manager does. */
async function dropFiles(on: Page, files: { name: string; bytes: Buffer }[], drop = true): Promise<void> {
  await on.evaluate(
    ({ list, drop }) => {
      const target = document.querySelector('.ss-canvas-wrap')!;
      const data = new DataTransfer();
      for (const f of list) data.items.add(new File([new Uint8Array(f.bytes)], f.name));
      target.dispatchEvent(new DragEvent('dragenter', { dataTransfer: data, bubbles: true, cancelable: true }));
      target.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }));
      if (drop) target.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    },
    { list: files.map((f) => ({ name: f.name, bytes: [...f.bytes] })), drop },
  );
}

const editorState = () => page.evaluate(() => {
  const state = window.__tsrPage!.documents.editor.getState();
  return { selection: state.selection, past: state.past.length, name: state.project.designName, objects: state.project.objects.length };
});

const fillCorners = () =>
  page.evaluate(() => {
    const fill = window.__tsrPage!.documents.editor.getState().project.objects.find((o) => o.id === 'fill')!;
    return fill.path.subpaths[0]!.anchors.map((a) => [a.p.x, a.p.y]);
  });

const centreOf = (selector: string) => centreOn(page, selector);

/** The screen point halfway along an object's outline. */
function midwayAlong(id: string): Promise<[number, number]> {
  return page.evaluate((id) => {
    const path = document.querySelector<SVGPathElement>(`[data-hit="${id}"]`)!;
    const p = path.getPointAtLength(path.getTotalLength() / 2);
    const q = new DOMPoint(p.x, p.y).matrixTransform(path.getScreenCTM()!);
    return [q.x, q.y] as [number, number];
  }, id);
}

beforeAll(async () => {
  session = await startEditorSession('tsr-canvas-');
  page = await openEditorPage(session.browser, session.host);
});

afterAll(async () => {
  await session?.close();
});

describe('the editor canvas', () => {
  it('shows the hint while files are dragged over it and opens a dropped project with its three objects', async () => {
    await dropFiles(page, [{ name: 'canvas-sample.tsr', bytes: SAMPLE }], false);
    expect(await page.locator('.ss-canvas-wrap.is-dropping .ss-drop-hint').innerText()).toContain('Drop files to open');
    await shot('1-drop-hint');
    await dropFiles(page, [{ name: 'canvas-sample.tsr', bytes: SAMPLE }]);
    await expect.poll(async () => (await editorState()).name).toBe('Canvas sample');
    expect(await page.locator('.ss-objects [data-object-id]').count()).toBe(3);
    expect(await page.locator('.ss-canvas-wrap.is-dropping').count()).toBe(0);
    await shot('2-design');
  });

  it('refuses a dropped file of another kind with a message', async () => {
    await dropFiles(page, [{ name: 'design.hemforge', bytes: Buffer.from('{}') }]);
    await expect.poll(() => page.locator('.toast').innerText()).toContain('“design.hemforge” cannot be opened here.');
  });

  it('selects a clicked object and shows its frame, its handles and the line directions', async () => {
    await page.mouse.click(...Object.values(await centreOf('[data-hit="fill"]')) as [number, number]);
    await expect.poll(async () => (await editorState()).selection).toEqual(['fill']);
    expect(await page.locator('.ss-frame-handle').count()).toBe(8);
    expect(await page.locator('[data-object-id="fill"] .ov-selected').count()).toBe(1);
    expect(await page.locator('.ss-tool-hint').innerText()).toMatch(/Drag the handles to scale/);
    await shot('3-selected-fill');

    await page.mouse.click(...(await midwayAlong('line')));
    await expect.poll(async () => (await editorState()).selection).toEqual(['line']);
    expect(await page.locator('.ss-dir-start').count()).toBe(1);
    expect(await page.locator('.ss-dir-end').count()).toBe(1);
    await shot('4-selected-line');
  });

  it('scales the selection by a dragged corner in one undo step', async () => {
    await page.mouse.click(...Object.values(await centreOf('[data-hit="fill"]')) as [number, number]);
    const before = await editorState();
    const original = await fillCorners();
    const from = await centreOf('[data-handle="se"]');
    const nw = await centreOf('[data-handle="nw"]');
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    // Half again as large about the north-west corner, in several moves.
    const to = { x: nw.x + (from.x - nw.x) * 1.5, y: nw.y + (from.y - nw.y) * 1.5 };
    for (let i = 1; i <= 5; i++) await page.mouse.move(from.x + ((to.x - from.x) * i) / 5, from.y + ((to.y - from.y) * i) / 5);
    await shot('5-scaling');
    await page.mouse.up();
    await expect.poll(async () => (await editorState()).past).toBe(before.past + 1);
    const scaled = await fillCorners();
    expect(scaled[0]).toEqual(original[0]);
    expect(scaled[2]![0]).toBeCloseTo(original[0]![0]! + (original[2]![0]! - original[0]![0]!) * 1.5, 0);
    expect(scaled[2]![1]).toBeCloseTo(original[0]![1]! + (original[2]![1]! - original[0]![1]!) * 1.5, 0);
    await shot('6-scaled');
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().routeUndo());
    expect(await fillCorners()).toEqual(original);
  });

  /** Screen pixels per millimetre, read off the selected fill's frame. */
  async function pixelsPerMm(): Promise<number> {
    const corners = await fillCorners();
    const xs = corners.map(([x]) => x!);
    const nw = await centreOf('[data-handle="nw"]');
    const se = await centreOf('[data-handle="se"]');
    return (se.x - nw.x) / (Math.max(...xs) - Math.min(...xs));
  }

  it('moves the selection by a drag, and copies it when Alt is down at the release', async () => {
    // Free of the alignment guides, the drag goes exactly as far as the pointer.
    await page.evaluate(() => window.__tsrPage!.view.getState().setSnapEnabled(false));
    const fill = await centreOf('[data-hit="fill"]');
    await page.mouse.click(fill.x, fill.y);
    const scale = await pixelsPerMm();
    const original = await fillCorners();
    const before = await editorState();
    await page.mouse.move(fill.x, fill.y);
    await page.mouse.down();
    await page.mouse.move(fill.x + 40, fill.y, { steps: 4 });
    await shot('9-moving');
    await page.mouse.up();
    await expect.poll(async () => (await editorState()).past).toBe(before.past + 1);
    expect((await fillCorners())[0]![0]).toBeCloseTo(original[0]![0]! + 40 / scale, 1);

    const moved = await centreOf('[data-hit="fill"]');
    await page.mouse.move(moved.x, moved.y);
    await page.mouse.down();
    await page.mouse.move(moved.x, moved.y + 30, { steps: 4 });
    await page.keyboard.down('Alt');
    await page.mouse.move(moved.x, moved.y + 31);
    await shot('10-alt-copy');
    await page.mouse.up();
    await page.keyboard.up('Alt');
    await expect.poll(async () => (await editorState()).objects).toBe(before.objects + 1);
    expect((await fillCorners())[0]![0]).toBeCloseTo(original[0]![0]! + 40 / scale, 1);
    await page.evaluate(() => {
      const editor = window.__tsrPage!.documents.editor.getState();
      editor.routeUndo();
      editor.routeUndo();
      window.__tsrPage!.view.getState().setSnapEnabled(true);
    });
    expect(await fillCorners()).toEqual(original);
  });

  it('selects by a band drawn from empty canvas and turns the selection by its round handle', async () => {
    const wrap = (await page.locator('.ss-canvas-wrap').boundingBox())!;
    await page.mouse.move(wrap.x + 8, wrap.y + 8);
    await page.mouse.down();
    await page.mouse.move(wrap.x + wrap.width - 60, wrap.y + wrap.height - 8, { steps: 4 });
    await shot('11-band');
    await page.mouse.up();
    await expect.poll(async () => (await editorState()).selection.length).toBe(3);

    await page.mouse.click(...Object.values(await centreOf('[data-hit="fill"]')) as [number, number]);
    const before = await editorState();
    const knob = await centreOf('[data-handle="rotate"]');
    const nw = await centreOf('[data-handle="nw"]');
    const se = await centreOf('[data-handle="se"]');
    const centre = { x: (nw.x + se.x) / 2, y: (nw.y + se.y) / 2 };
    // A quarter turn clockwise: from above the centre to its right, with Shift for whole steps.
    const r = centre.y - knob.y;
    await page.mouse.move(knob.x, knob.y);
    await page.mouse.down();
    await page.keyboard.down('Shift');
    await page.mouse.move(centre.x + r * 0.7, centre.y - r * 0.7, { steps: 3 });
    await page.mouse.move(centre.x + r, centre.y + 2, { steps: 3 });
    expect(await page.locator('.ss-size-hint').textContent()).toBe('90°');
    await shot('12-rotating');
    await page.mouse.up();
    await page.keyboard.up('Shift');
    await expect.poll(async () => (await editorState()).past).toBe(before.past + 1);
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().routeUndo());
  });

  it('opens the object commands on a right click and runs the one chosen', async () => {
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().setSelection([]));
    const before = await editorState();
    const fill = await centreOf('[data-hit="fill"]');
    await page.mouse.click(fill.x, fill.y, { button: 'right' });
    const menu = page.locator('.ctx-menu[role="menu"]');
    await menu.waitFor();
    expect((await editorState()).selection).toEqual(['fill']);
    await shot('13-context-menu');
    await menu.getByRole('menuitem', { name: 'Duplicate' }).click();
    await expect.poll(async () => (await editorState()).objects).toBe(before.objects + 1);
    expect(await menu.count()).toBe(0);

    await page.mouse.click(fill.x, fill.y, { button: 'right' });
    await menu.waitFor();
    await page.keyboard.press('Escape');
    expect(await menu.count()).toBe(0);
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().routeUndo());
  });

  it('holds back the web view\'s own menu on a right click anywhere, and opens nothing outside the canvas', async () => {
    const prevented = async (selector: string) => {
      await page.evaluate(() => {
        const seen = window as unknown as { __menuEvent?: Event };
        seen.__menuEvent = undefined;
        document.addEventListener('contextmenu', (event) => (seen.__menuEvent = event), { capture: true, once: true });
      });
      const at = await centreOf(selector);
      await page.mouse.click(at.x, at.y, { button: 'right' });
      return page.evaluate(() => (window as unknown as { __menuEvent?: Event }).__menuEvent?.defaultPrevented ?? null);
    };
    for (const selector of ['.toolbar', '.statusbar', '.sidebar-rail', '.ss-tabbar']) {
      expect({ selector, prevented: await prevented(selector) }).toEqual({ selector, prevented: true });
      expect(await page.locator('.ctx-menu').count()).toBe(0);
    }
    expect(await prevented('[data-hit="fill"]')).toBe(true);
    await page.locator('.ctx-menu[role="menu"]').waitFor();
    await page.keyboard.press('Escape');
  });

  it('names the failing object and its step in the failure panel, and selects it from there', async () => {
    await page.evaluate(() => {
      const { documents, failures } = window.__tsrPage!;
      const tab = documents.editor.getState().activeTabId;
      documents.editor.getState().setSelection([]);
      failures.getState().reportCalcFailure('preview', tab, true, {
        message: 'invalid parameters',
        diagnostic: { stage: 'fill', objectId: 'fill', messageKey: 'compute.invalidParameters' },
      });
    });
    const panel = page.locator('.ss-failure-panel[role="alert"]');
    expect(await panel.innerText()).toMatch(/The calculation failed\.[\s\S]*Leaf[\s\S]*Step: Calculate fill stitches[\s\S]*stitch parameters are invalid/);
    await shot('7-failure-panel');
    await panel.getByRole('button', { name: 'Select object' }).click();
    expect((await editorState()).selection).toEqual(['fill']);
    await panel.getByRole('button', { name: 'Try again' }).click();
    expect(await panel.count()).toBe(0);
  });

  it('nudges the selection with the arrow keys in design axes and deletes it with Delete', async () => {
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().setSelection(['fill']));
    const original = await fillCorners();
    await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Alt+ArrowUp');
    const moved = await fillCorners();
    expect(moved[0]![0]).toBeCloseTo(original[0]![0]! + 5, 6);
    expect(moved[0]![1]).toBeCloseTo(original[0]![1]! - 0.6, 6);
    await page.keyboard.press('Delete');
    expect((await editorState()).objects).toBe(2);
    await page.evaluate(() => {
      const editor = window.__tsrPage!.documents.editor.getState();
      editor.routeUndo();
      editor.routeUndo();
      editor.routeUndo();
      editor.routeUndo();
      window.__tsrPage!.view.getState().setSnapEnabled(true);
    });
    expect(await fillCorners()).toEqual(original);
  });

  it('pans with the middle button and fits everything again with the key 0', async () => {
    const hoop = async () => (await page.locator('.ss-hoop-frame').boundingBox())!;
    const fitted = await hoop();
    const at = { x: fitted.x + 50, y: fitted.y + 50 };
    await page.mouse.move(at.x, at.y);
    await page.mouse.down({ button: 'middle' });
    await page.mouse.move(at.x + 60, at.y + 30, { steps: 3 });
    await page.mouse.up({ button: 'middle' });
    const panned = await hoop();
    expect(panned.x - fitted.x).toBeCloseTo(60, 3);
    expect(panned.y - fitted.y).toBeCloseTo(30, 3);
    await page.keyboard.press('0');
    await expect.poll(async () => Math.round((await hoop()).x)).toBe(Math.round(fitted.x));
  });

  it('zooms with the wheel about the point under the pointer', async () => {
    const hoop = async () => (await page.locator('.ss-hoop-frame').boundingBox())!;
    const before = await hoop();
    const at = { x: before.x + before.width * 0.3, y: before.y + before.height * 0.6 };
    await page.mouse.move(at.x, at.y);
    for (let i = 0; i < 3; i++) await page.mouse.wheel(0, -120);
    await expect.poll(async () => (await hoop()).width).toBeGreaterThan(before.width * 1.4);
    const after = await hoop();
    expect((at.x - after.x) / after.width).toBeCloseTo(0.3, 2);
    expect((at.y - after.y) / after.height).toBeCloseTo(0.6, 2);
    await shot('8-zoomed');
  });

  it('fits the hoop of a tab it switches to', async () => {
    await page.evaluate(() => {
      const editor = window.__tsrPage!.documents.editor.getState();
      editor.switchTab(editor.tabs[0]!);
    });
    const wrap = (await page.locator('.ss-canvas-wrap').boundingBox())!;
    // Within a pixel: the browser puts the centred drawing on whole pixels when the canvas is an odd size.
    await expect
      .poll(async () => {
        const hoop = (await page.locator('.ss-hoop-frame').boundingBox())!;
        const off = [hoop.x + hoop.width / 2 - (wrap.x + wrap.width / 2), hoop.y + hoop.height / 2 - (wrap.y + wrap.height / 2)];
        return off.every((d) => Math.abs(d) <= 1);
      })
      .toBe(true);
  });
  // Last: the stitch-file tab takes the canvas region, so the canvas comes
  // back only with a design tab.
  it('opens a dropped DST file in a stitch-file tab in place of the canvas, and the canvas returns with its design tab', async () => {
    await dropFiles(page, [{ name: 'random1.dst', bytes: DST }]);
    await expect
      .poll(() => page.evaluate(() => {
        const files = window.__tsrPage!.documents.stitchFiles.getState();
        return files.tabs.map((id) => files.docs[id]!.doc.name);
      }))
      .toEqual(['random1.dst']);
    await page.locator('.stitch-file-view').waitFor();
    expect(await page.locator('.ss-canvas-wrap').count()).toBe(0);
    // The sample opened in the second design tab; the fit test left the first one in front.
    const sampleTab = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().tabs[1]!);
    await page.locator(`.ss-tab[data-tab-kind="design"][data-tab-id="${sampleTab}"]`).click();
    await page.locator('.canvas-area .ss-canvas-wrap .ss-overlay-surface').waitFor();
    expect(await page.locator('.ss-objects [data-object-id]').count()).toBe(3);
  });
});

// A touch-first device as the page sees one: touch points and a coarse pointer.
describe('the editor canvas on a touch-first device', () => {
  beforeAll(async () => {
    const context = await session.host.context(session.browser);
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
    // The session restores the stitch-file tab the suite above left in front; the canvas shows with a design tab.
    await page.waitForFunction(() => !!window.__tsrPage, undefined, { timeout: 60_000 });
    await page.locator('.ss-tab[data-tab-kind="design"]').first().click();
    await page.locator('.ss-canvas-wrap .ss-overlay-surface').waitFor();
    await dropFiles(page, [{ name: 'canvas-sample.tsr', bytes: SAMPLE }]);
    await page.waitForFunction(() => window.__tsrPage!.documents.editor.getState().project.objects.length === 3, undefined, { polling: 100 });
  });

  it('frees the aspect of one corner drag after a tap on ⇧, which then turns off', async () => {
    const fill = await centreOf('[data-hit="fill"]');
    await page.mouse.click(fill.x, fill.y);
    const shift = page.locator('.ss-mod-bar .ss-mod-btn').first();
    await shift.click();
    expect(await shift.getAttribute('aria-pressed')).toBe('true');
    await shot('14-touch-shift-armed');
    const original = await fillCorners();
    const from = await centreOf('[data-handle="se"]');
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + 40, from.y, { steps: 4 });
    await page.mouse.up();
    await expect.poll(async () => (await fillCorners())[2]![0]).toBeGreaterThan(original[2]![0]!);
    // Only the width grew: the aspect was free.
    expect((await fillCorners())[2]![1]).toBeCloseTo(original[2]![1]!, 6);
    expect(await shift.getAttribute('aria-pressed')).toBe('false');
  });
});
