// The editor canvas under fingers, on the real page behind the test host
// with touch emulated: a long press opens the object commands once the
// setting allows it, the modifier bar's Shift and Alt stand in for the keys
// for one gesture or, locked, for every gesture, one finger pans while
// fingers do not draw, two pinch about their midpoint, and two- and
// three-finger taps undo and redo. Touches go through
// the page's devtools session, which can hold several fingers down at once.
// Screenshots go to TSR_TOUCH_SHOTS when it is set.
import fs from 'node:fs';
import type { CDPSession, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chooseMenuItem } from './browser';
import { type EditorSession, centreOf, dropDesign, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SAMPLE = fs.readFileSync(new URL('./fixtures/canvas-sample.tsr', import.meta.url));
const SHOTS = process.env.TSR_TOUCH_SHOTS;

let session: EditorSession;
let page: Page;
let devtools: CDPSession;

const shot = screenshots(() => page, SHOTS);

type Spot = { readonly x: number; readonly y: number; readonly id?: number };

/**
 * Fingers pressed or moved to the spots (page pixels; a finger's id is its
 * place in the list unless given), or lifted: those named, or all of them
 * when none are.
 */
async function fingers(type: 'touchStart' | 'touchMove' | 'touchEnd', spots: readonly Spot[], timestamp?: number): Promise<void> {
  const touchPoints = spots.map((s, i) => ({ x: s.x, y: s.y, id: s.id ?? i }));
  await devtools.send('Input.dispatchTouchEvent', { type, touchPoints, ...(timestamp === undefined ? {} : { timestamp }) });
}

/** One finger pressed at `from`, moved in steps to `to` and lifted. */
async function fingerDrag(from: Spot, to: Spot, steps = 6): Promise<void> {
  await fingers('touchStart', [from]);
  for (let i = 1; i <= steps; i++) await fingers('touchMove', [{ x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps }]);
  await fingers('touchEnd', []);
}

const editorState = () =>
  page.evaluate(() => {
    const state = window.__tsrPage!.documents.editor.getState();
    return { selection: state.selection, past: state.past.length, future: state.future.length, objects: state.project.objects.length };
  });

const fillBox = () =>
  page.evaluate(() => {
    const fill = window.__tsrPage!.documents.editor.getState().project.objects.find((o) => o.id === 'fill')!;
    const xs = fill.path.subpaths[0]!.anchors.map((a) => a.p.x);
    const ys = fill.path.subpaths[0]!.anchors.map((a) => a.p.y);
    return { width: Math.max(...xs) - Math.min(...xs), height: Math.max(...ys) - Math.min(...ys) };
  });

const undo = () => page.evaluate(() => window.__tsrPage!.documents.editor.getState().routeUndo());

beforeAll(async () => {
  session = await startEditorSession('tsr-touch-');
  page = await openEditorPage(session.browser, session.host, { hasTouch: true, isMobile: false });
  devtools = await page.context().newCDPSession(page);
  await dropDesign(page, SAMPLE, 'canvas-sample.tsr', 'Canvas sample');
  await page.locator('[data-hit="fill"]').waitFor();
  // A single finger works the tools until the navigation tests below; with it panning, a long press never starts.
  await page.evaluate(() => window.__tsrPage!.view.getState().setFingerDraws(true));
});

afterAll(async () => {
  await session?.close();
});

describe('a long press on the canvas', () => {
  const menu = () => page.locator('.ctx-menu');

  it('does nothing while the setting is off, and opens the commands of the pressed object once it is on', async () => {
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().setSelection([]));
    const fill = await centreOf(page, '[data-hit="fill"]');
    await fingers('touchStart', [fill]);
    await page.waitForTimeout(800);
    await fingers('touchEnd', []);
    expect(await menu().count()).toBe(0);

    await chooseMenuItem(page, 'File', 'Settings…');
    await page.locator('.modal label', { hasText: 'Long press opens the context menu' }).locator('.field-ctl').click();
    await page.locator('.modal .btn-primary').click();
    await page.locator('.modal').waitFor({ state: 'detached' });

    await fingers('touchStart', [fill]);
    await menu().waitFor();
    await shot('1-long-press-menu');
    await fingers('touchEnd', []);
    expect((await editorState()).selection).toEqual(['fill']);
    expect(await menu().getByRole('menuitem', { name: 'Copy', exact: true }).isEnabled()).toBe(true);
    await page.keyboard.press('Escape');
    expect(await menu().count()).toBe(0);
  });
});

describe('the modifier bar', () => {
  const shift = () => page.locator('.ss-mod-bar .ss-mod-btn').nth(0);
  const alt = () => page.locator('.ss-mod-bar .ss-mod-btn').nth(1);
  // The click a tap makes follows its touch events on the browser's own time, so modes are polled.
  const modes = async () =>
    Promise.all([shift(), alt()].map(async (b) => ((await b.getAttribute('class'))!.includes('is-locked') ? 'locked' : (await b.getAttribute('aria-pressed')) === 'true' ? 'once' : 'off')));

  /** The selected fill's south-east corner dragged 40 px right by a finger; answers whether the aspect was kept. */
  async function cornerDrag(): Promise<boolean> {
    const before = await fillBox();
    const from = await centreOf(page, '[data-handle="se"]');
    const past = (await editorState()).past;
    await fingerDrag(from, { x: from.x + 40, y: from.y });
    await expect.poll(async () => (await editorState()).past).toBe(past + 1);
    const after = await fillBox();
    expect(after.width).toBeGreaterThan(before.width);
    return Math.abs(after.width / after.height - before.width / before.height) < 1e-6;
  }

  beforeAll(async () => {
    await page.evaluate(() => {
      window.__tsrPage!.view.getState().setSnapEnabled(false);
      window.__tsrPage!.documents.editor.getState().setSelection(['fill']);
    });
    await shift().waitFor();
  });

  it('frees the aspect of one corner drag after a tap on ⇧, which then turns off', async () => {
    await shift().tap();
    await expect.poll(modes).toEqual(['once', 'off']);
    expect(await cornerDrag()).toBe(false);
    await expect.poll(modes).toEqual(['off', 'off']);
    expect(await cornerDrag()).toBe(true);
    await undo();
    await undo();
  });

  it('keeps ⇧ for every drag once a double tap locks it, until one more tap', async () => {
    // Both taps sent at once, so that a busy machine cannot part them by more than the double-tap time.
    const button = await centreOf(page, '.ss-mod-bar .ss-mod-btn');
    const touch = (type: 'touchStart' | 'touchEnd') => devtools.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchStart' ? [{ ...button, id: 0 }] : [] });
    await Promise.all([touch('touchStart'), touch('touchEnd'), touch('touchStart'), touch('touchEnd')]);
    await expect.poll(modes).toEqual(['locked', 'off']);
    await shot('2-shift-locked');
    expect(await cornerDrag()).toBe(false);
    expect(await cornerDrag()).toBe(false);
    await expect.poll(modes).toEqual(['locked', 'off']);
    await shift().tap();
    await expect.poll(modes).toEqual(['off', 'off']);
    await undo();
    await undo();
  });

  it('copies the selection moved by a finger after a tap on ⌥, once', async () => {
    const before = await editorState();
    await alt().tap();
    const fill = await centreOf(page, '[data-hit="fill"]');
    await fingerDrag(fill, { x: fill.x, y: fill.y + 40 });
    await expect.poll(async () => (await editorState()).objects).toBe(before.objects + 1);
    await expect.poll(modes).toEqual(['off', 'off']);
    const moved = await centreOf(page, '[data-hit="fill"]');
    await fingerDrag(moved, { x: moved.x + 30, y: moved.y });
    await expect.poll(async () => (await editorState()).past).toBe(before.past + 2);
    expect((await editorState()).objects).toBe(before.objects + 1);
  });

  // A loaded machine can stretch a tap past the long press: the button still takes it, and the
  // canvas opens no menu under the finger that would take its click instead.
  it('switches ⇧ by a tap held past the long press, and opens no menu', async () => {
    const button = await centreOf(page, '.ss-mod-bar .ss-mod-btn');
    const slowTap = async () => {
      await fingers('touchStart', [button]);
      await page.waitForTimeout(800);
      await fingers('touchEnd', []);
    };
    await slowTap();
    await expect.poll(modes).toEqual(['once', 'off']);
    expect(await page.locator('.ctx-menu').count()).toBe(0);
    await slowTap();
    await expect.poll(modes).toEqual(['off', 'off']);
    expect(await page.locator('.ctx-menu').count()).toBe(0);
  });
});

describe('fingers steering the view', () => {
  const viewport = () => page.evaluate(() => window.__tsrPage!.view.getState().viewport);
  /** The design point under a page point, on the view as it is (not turned). */
  const designAt = async (spot: Spot) => {
    const wrap = (await page.locator('.ss-canvas-wrap').boundingBox())!;
    const { scale, tx, ty } = await viewport();
    return { x: (spot.x - wrap.x - tx) / scale, y: (spot.y - wrap.y - ty) / scale };
  };

  beforeAll(async () => {
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().setSelection([]));
  });

  it('hands a single finger from the tools to the view by the finger button', async () => {
    const button = page.locator('[data-button="finger"]');
    expect(await button.getAttribute('title')).toBe('Use your finger to move the view');
    await button.tap();
    expect(await page.evaluate(() => window.__tsrPage!.view.getState().fingerDraws)).toBe(false);
    expect(await button.getAttribute('aria-pressed')).toBe('false');
    expect(await button.getAttribute('title')).toBe('Use your finger to draw');
  });

  it('pans by one finger pressed on an object, which neither moves nor becomes selected', async () => {
    const before = { view: await viewport(), state: await editorState() };
    const fill = await centreOf(page, '[data-hit="fill"]');
    await fingerDrag(fill, { x: fill.x + 60, y: fill.y - 30 });
    const after = await viewport();
    expect(after.tx - before.view.tx).toBeCloseTo(60, 5);
    expect(after.ty - before.view.ty).toBeCloseTo(-30, 5);
    expect(await editorState()).toEqual(before.state);
  });

  it('zooms about the midpoint of a pinch, then pans on with the finger left', async () => {
    const wrap = (await page.locator('.ss-canvas-wrap').boundingBox())!;
    const mid = { x: wrap.x + wrap.width / 2 - 40, y: wrap.y + wrap.height / 2 + 20 };
    const under = await designAt(mid);
    const before = await viewport();
    await fingers('touchStart', [{ x: mid.x - 40, y: mid.y }]);
    await fingers('touchStart', [{ x: mid.x - 40, y: mid.y }, { x: mid.x + 40, y: mid.y }]);
    for (let i = 1; i <= 4; i++) await fingers('touchMove', [{ x: mid.x - 40 - 10 * i, y: mid.y }, { x: mid.x + 40 + 10 * i, y: mid.y }]);
    // Spread from 80 px to 160 px: twice the scale, the point under the midpoint kept.
    await expect.poll(async () => (await viewport()).scale / before.scale).toBeCloseTo(2, 5);
    await shot('3-pinched');
    const pinched = await viewport();
    const kept = await designAt(mid);
    expect(kept.x).toBeCloseTo(under.x, 5);
    expect(kept.y).toBeCloseTo(under.y, 5);
    await fingers('touchEnd', [{ x: mid.x - 80, y: mid.y, id: 0 }]);
    await fingers('touchMove', [{ x: mid.x + 80, y: mid.y + 25, id: 1 }]);
    await expect.poll(async () => (await viewport()).ty - pinched.ty).toBeCloseTo(25, 5);
    await fingers('touchEnd', []);
    expect((await viewport()).scale).toBe(pinched.scale);
  });

  it('leaves a finger that lands during a mouse drag resting, the drag going on to its end', async () => {
    const before = { view: await viewport(), state: await editorState() };
    const wrap = (await page.locator('.ss-canvas-wrap').boundingBox())!;
    const start = { x: wrap.x + wrap.width / 2 + 40, y: wrap.y + wrap.height / 2 + 60 };
    await page.keyboard.press('5');
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x + 40, start.y + 30, { steps: 3 });
    await fingers('touchStart', [{ x: start.x - 100, y: start.y }]);
    await fingers('touchMove', [{ x: start.x - 60, y: start.y - 40 }]);
    await page.mouse.move(start.x + 60, start.y + 40, { steps: 3 });
    await fingers('touchEnd', []);
    await page.mouse.up();
    await expect.poll(async () => (await editorState()).objects).toBe(before.state.objects + 1);
    expect(await viewport()).toEqual(before.view);
    await undo();
  });

  it('undoes on a two-finger tap and redoes on a three-finger tap; a tap held too long does nothing', async () => {
    await page.evaluate(() => {
      const editor = window.__tsrPage!.documents.editor.getState();
      editor.setSelection(['fill']);
      editor.translateSelection(5, 0);
    });
    const moved = await editorState();
    const centre = await centreOf(page, '.ss-canvas-wrap');
    const spots = [0, 1, 2].map((i) => ({ x: centre.x - 60 + 50 * i, y: centre.y + 40 }));
    // The events carry their own times (seconds), so a busy machine cannot stretch a tap.
    const tap = async (count: number, lastsMs: number) => {
      const at = Date.now() / 1000;
      await fingers('touchStart', spots.slice(0, count), at);
      await fingers('touchEnd', [], at + lastsMs / 1000);
    };
    await tap(2, 300);
    await expect.poll(async () => (await editorState()).past).toBe(moved.past - 1);
    await tap(3, 100);
    await expect.poll(async () => (await editorState()).past).toBe(moved.past);
    // The long tap undoes nothing: the short one after it takes back exactly one step.
    await tap(2, 400);
    await tap(2, 300);
    await expect.poll(async () => (await editorState()).past).toBe(moved.past - 1);
    expect((await editorState()).future).toBe(1);
  });

  it('takes back the last pen anchor on a two-finger tap, even when the first finger began an anchor', async () => {
    await page.evaluate(() => window.__tsrPage!.view.getState().setFingerDraws(true));
    const past = (await editorState()).past;
    const wrap = (await page.locator('.ss-canvas-wrap').boundingBox())!;
    const at = (dx: number, dy: number) => ({ x: wrap.x + wrap.width / 2 + dx, y: wrap.y + wrap.height / 2 + dy });
    await page.keyboard.press('3');
    for (const [dx, dy] of [[-80, 80], [-20, 100], [40, 80]] as const) await page.mouse.click(at(dx, dy).x, at(dx, dy).y);
    const anchors = page.locator('.ss-pen-anchor, .ss-pen-first');
    expect(await anchors.count()).toBe(3);
    const now = Date.now() / 1000;
    await fingers('touchStart', [at(100, 60)], now);
    await fingers('touchStart', [at(100, 60), at(150, 60)], now + 0.05);
    await fingers('touchEnd', [], now + 0.2);
    await expect.poll(() => anchors.count()).toBe(2);
    expect((await editorState()).past).toBe(past);
    await page.keyboard.press('Escape');
    await page.evaluate(() => window.__tsrPage!.view.getState().setFingerDraws(false));
  });
});
