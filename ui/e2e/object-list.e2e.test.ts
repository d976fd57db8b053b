// The object list on the real page behind the test host: a dropped design
// lists its objects in stitch order with its group; a row dragged to the top
// reorders the design as one undo step; optimising the route reorders the
// fills without adding thread cuts; a collapsed group is remembered; the
// panel floats over the editor, moves, and docks again. Screenshots go to
// TSR_OBJLIST_SHOTS when it is set.
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { TestHost } from './browser';
import { type EditorSession, dropDesign, openEditorPage, screenshots, startEditorSession } from './editor-page';

const SAMPLE = fs.readFileSync(new URL('./fixtures/objlist-sample.tsr', import.meta.url));
const SHOTS = process.env.TSR_OBJLIST_SHOTS;

let session: EditorSession;
let page: Page;

const shot = screenshots(() => page, SHOTS);

const order = () => page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects.map((o) => o.id));
const undoSteps = () => page.evaluate(() => window.__tsrPage!.documents.editor.getState().past.length);
const rowOrder = () => page.locator('.objlist-rows [data-object-id]').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-object-id')));

/** The plan's thread cuts and travel as core compiles the design now. */
const planFigures = () =>
  page.evaluate(() => {
    const { core, editor } = window.__tsrPage!.documents;
    const plan = core.compileProjectPlan(editor.getState().project);
    return { trims: plan.stats.trimCount, jumps: plan.stats.jumpCount, stitches: plan.stats.stitchCount };
  });

/** A page of the host with the sample design open and the object list shown. */
async function openSample(options: Parameters<TestHost['context']>[1] = {}): Promise<Page> {
  const opened = await openEditorPage(session.browser, session.host, options);
  await dropDesign(opened, SAMPLE, 'objlist-sample.tsr', 'Object list sample');
  await opened.locator('.sidebar-rail-btn[data-panel="objects"]').click();
  return opened;
}

beforeAll(async () => {
  session = await startEditorSession('tsr-objlist-');
  page = await openSample();
});

afterAll(async () => {
  await session?.close();
});

describe('the object list', () => {
  it('lists the objects in stitch order with the group as one row', async () => {
    await expect.poll(rowOrder).toEqual(['tl', 'br', 'tr', 'bl', 'stem1', 'stem2']);
    expect(await page.locator('.objlist-group .objlist-group-head .objlist-name').innerText()).toBe('Group (2)');
    expect(await page.locator('.objlist-caption').innerText()).toBe('Stitch order (top = stitched first)');
    await shot('1-list');
  });

  it('reorders by drag and drop as one undo step', async () => {
    const before = await undoSteps();
    const target = page.locator('.objlist-row[data-object-id="tl"]');
    const box = (await target.boundingBox())!;
    await page.locator('.objlist-row[data-object-id="bl"] .objlist-handle').dragTo(target, { targetPosition: { x: box.width / 2, y: 3 } });
    await expect.poll(order).toEqual(['bl', 'tl', 'br', 'tr', 'stem1', 'stem2']);
    expect(await undoSteps()).toBe(before + 1);
    expect(await rowOrder()).toEqual(['bl', 'tl', 'br', 'tr', 'stem1', 'stem2']);
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().undo());
    await expect.poll(order).toEqual(['tl', 'br', 'tr', 'bl', 'stem1', 'stem2']);
  });

  it('drops a row into a group through the middle of its head', async () => {
    const head = page.locator('.objlist-group-head');
    const box = (await head.boundingBox())!;
    await page.locator('.objlist-row[data-object-id="bl"] .objlist-handle').dragTo(head, { targetPosition: { x: box.width / 2, y: box.height / 2 } });
    await expect.poll(order).toEqual(['tl', 'br', 'tr', 'bl', 'stem1', 'stem2']);
    const groupOf = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects.find((o) => o.id === 'bl')!.groupId);
    expect(groupOf).toBe('g1');
    expect(await page.locator('.objlist-group-head .objlist-name').innerText()).toBe('Group (3)');
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().undo());
    await expect.poll(() => page.locator('.objlist-group-head .objlist-name').innerText()).toBe('Group (2)');
  });

  it('moves a member dropped on the strip below the rows to the end, out of its group', async () => {
    await page.locator('.objlist-row[data-object-id="stem1"] .objlist-handle').dragTo(page.locator('.objlist-drop-outside'));
    await expect.poll(order).toEqual(['tl', 'br', 'tr', 'bl', 'stem2', 'stem1']);
    expect(await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects.at(-1)!.groupId)).toBeUndefined();
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().undo());
    await expect.poll(order).toEqual(['tl', 'br', 'tr', 'bl', 'stem1', 'stem2']);
  });

  it('optimises the route without adding thread cuts, and says so when nothing is left to gain', async () => {
    const before = await planFigures();
    await page.locator('.objlist-action[aria-label="Optimize route"]').click();
    await expect.poll(order).not.toEqual(['tl', 'br', 'tr', 'bl', 'stem1', 'stem2']);
    const after = await planFigures();
    expect(after.trims).toBeLessThanOrEqual(before.trims);
    expect(after.stitches).toBe(before.stitches);
    expect(await page.locator('.objlist-caption').innerText()).toMatch(/^Travel \d+ → \d+ mm · thread cuts 5 → 5$/);
    await shot('2-optimised');

    const optimised = await order();
    await page.locator('.objlist-action[aria-label="Optimize route"]').click();
    await expect.poll(() => page.locator('.objlist-caption').innerText()).toBe('No better route found with the same layer order.');
    expect(await order()).toEqual(optimised);
  });

  it('finds nothing to sort by colour in a design whose colours already stand together', async () => {
    const before = await order();
    await page.locator('.objlist-action[aria-label="Sort by colour"]').click();
    await expect.poll(() => page.locator('.objlist-caption').innerText()).toBe('Already sorted by colour.');
    expect(await order()).toEqual(before);
  });

  it('renames an object and a group inline: Enter keeps the trimmed text, Escape keeps the old name', async () => {
    const name = (id: string) => page.evaluate((id) => window.__tsrPage!.documents.editor.getState().project.objects.find((o) => o.id === id)!.name, id);
    await page.locator('.objlist-row[data-object-id="tr"] .objlist-name').dblclick();
    await page.locator('.objlist-rename').fill('  Corner  ');
    await page.keyboard.press('Enter');
    await expect.poll(() => name('tr')).toBe('Corner');
    await page.locator('.objlist-row[data-object-id="tr"] .objlist-name').dblclick();
    await page.locator('.objlist-rename').fill('Never');
    await page.keyboard.press('Escape');
    expect(await page.locator('.objlist-rename').count()).toBe(0);
    expect(await name('tr')).toBe('Corner');

    await page.locator('.objlist-group-head .objlist-name').dblclick();
    await page.locator('.objlist-rename').fill('Stems');
    await page.keyboard.press('Enter');
    await expect.poll(() => page.locator('.objlist-group-head .objlist-name').innerText()).toBe('Stems');
    expect(await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.groupNames)).toEqual({ g1: 'Stems' });
  });

  it('remembers a collapsed group', async () => {
    await page.locator('.objlist-group-head .objlist-collapse').click();
    expect(await page.locator('.objlist-group-members').count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem('hemforge.collapsedGroups'))).toBe('["g1"]');
    await page.locator('.objlist-group-head .objlist-collapse').click();
    expect(await page.evaluate(() => localStorage.getItem('hemforge.collapsedGroups'))).toBe('[]');
  });

  it('adds the one symmetry axis from the guides and lists it', async () => {
    const add = page.locator('.objlist-guides-head .objlist-action');
    await add.click();
    await expect.poll(() => page.locator('.objlist-section [data-axis-id]').count()).toBe(1);
    expect(await add.isDisabled()).toBe(true);
    expect(await add.getAttribute('title')).toBe('A design can have only one symmetry axis.');
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().undo());
    await expect.poll(() => page.locator('.objlist-section [data-axis-id]').count()).toBe(0);
  });

  it('counts the selection in the properties panel\'s head', async () => {
    await page.locator('.sidebar-rail-btn[data-panel="props"]').click();
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().setSelection(['tl', 'br']));
    await expect.poll(() => page.locator('.sidebar-panel-head .props-badge').innerText()).toBe('2 objects');
    expect(await page.locator('.sidebar-panel-head .props-badge').getAttribute('title')).toBe('2 objects selected');
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().setSelection([]));
    await expect.poll(() => page.locator('.props-badge').count()).toBe(0);
    await page.locator('.sidebar-rail-btn[data-panel="objects"]').click();
  });

  it('opens the selection menu on a row, selecting it, and renames the row from there', async () => {
    await page.evaluate(() => window.__tsrPage!.documents.editor.getState().setSelection([]));
    await page.locator('.objlist-row[data-object-id="br"] .objlist-name').click({ button: 'right' });
    expect(await page.evaluate(() => window.__tsrPage!.documents.editor.getState().selection)).toEqual(['br']);
    await page.getByRole('menuitem', { name: 'Rename', exact: true }).click();
    const field = page.locator('.objlist-row[data-object-id="br"] .objlist-rename');
    await field.fill('Bottom right');
    await field.press('Enter');
    await expect.poll(() => page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects.find((o) => o.id === 'br')!.name)).toBe('Bottom right');
  });

  it('floats over the editor, moves by its head, and docks again', async () => {
    await page.locator('.sidebar-detach').click();
    const frame = page.locator('[data-floating-panel="objects"]');
    await expect.poll(() => frame.count()).toBe(1);
    expect(await page.locator('.sidebar-rail-btn[data-panel="objects"]').count()).toBe(0);
    expect(await page.locator('.sidebar-panel').count()).toBe(0);
    expect(await frame.locator('.objlist-rows [data-object-id]').count()).toBe(6);
    expect(await frame.boundingBox()).toMatchObject({ x: 96, y: 104 });

    // Dragged far past the right edge, it stops 8 px inside the window.
    const head = (await frame.locator('.panel-float-head h2').boundingBox())!;
    await page.mouse.move(head.x + 10, head.y + 5);
    await page.mouse.down();
    await page.mouse.move(head.x + 2000, head.y + 60, { steps: 4 });
    await page.mouse.up();
    const moved = (await frame.boundingBox())!;
    expect(Math.round(moved.x + moved.width)).toBe(1000 - 8);
    await shot('3-floating');

    // The grip's arrow keys resize it, never below 280 px, and the size is remembered.
    const width = Math.round((await frame.boundingBox())!.width);
    await frame.locator('.panel-float-resize').focus();
    await page.keyboard.press('ArrowLeft');
    await expect.poll(async () => Math.round((await frame.boundingBox())!.width)).toBe(width - 10);
    await page.keyboard.press('Shift+ArrowLeft');
    await expect.poll(async () => Math.round((await frame.boundingBox())!.width)).toBe(280);
    const stored = JSON.parse((await page.evaluate(() => localStorage.getItem('hemforge.floatingPanelSize.objects')))!);
    expect(stored.width).toBe(280);

    await frame.locator('.panel-float-dock').click();
    await expect.poll(() => frame.count()).toBe(0);
    expect(await page.locator('.sidebar-rail-btn[data-panel="objects"]').count()).toBe(1);
    expect(await page.locator('.sidebar-panel [data-panel-body="objects"] .objlist').count()).toBe(1);
  });
});

describe('the object list on a touch screen', () => {
  let touchPage: Page;
  const centre = async (selector: string) => {
    const box = (await touchPage.locator(selector).boundingBox())!;
    return { x: box.x + box.width / 2, y: box.y + box.height / 2, top: box.y };
  };
  /** One finger along the points, as the screen reports it. */
  async function finger(points: { x: number; y: number }[]): Promise<void> {
    const cdp = await touchPage.context().newCDPSession(touchPage);
    const [first, ...rest] = points;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first!] });
    for (const p of rest) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [p] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  beforeAll(async () => {
    touchPage = await openSample({ hasTouch: true });
  });

  it('reorders by the drag handle as one undo step', async () => {
    expect(await touchPage.locator('.app-shell.touch-primary').count()).toBe(1);
    expect(await touchPage.locator('.objlist-row[draggable="true"]').count()).toBe(0);
    const steps = () => touchPage.evaluate(() => window.__tsrPage!.documents.editor.getState().past.length);
    const before = await steps();
    const from = await centre('.objlist-row[data-object-id="bl"] .objlist-handle');
    const to = await centre('.objlist-row[data-object-id="tl"]');
    const path = [0, 2, 6, 20, 40, 60, 80].map((d) => ({ x: from.x, y: from.y - d }));
    await finger([...path, { x: from.x, y: to.top + 3 }, { x: from.x, y: to.top + 3 }]);
    await expect.poll(() => touchPage.evaluate(() => window.__tsrPage!.documents.editor.getState().project.objects.map((o) => o.id))).toEqual([
      'bl', 'tl', 'br', 'tr', 'stem1', 'stem2',
    ]);
    expect(await steps()).toBe(before + 1);
  });

  it('adds the rows a sideways swipe passes over to the selection', async () => {
    await touchPage.evaluate(() => window.__tsrPage!.documents.editor.getState().setSelection([]));
    const start = await centre('.objlist-row[data-object-id="tl"] .objlist-name');
    const end = await centre('.objlist-row[data-object-id="tr"] .objlist-name');
    await finger([start, { x: start.x + 12, y: start.y }, { x: start.x + 30, y: start.y + 2 }, { x: end.x + 30, y: end.y }]);
    await expect.poll(() => touchPage.evaluate(() => window.__tsrPage!.documents.editor.getState().selection)).toEqual(['tl', 'br', 'tr']);
  });
});
