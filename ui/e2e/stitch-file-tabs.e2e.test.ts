// Stitch-file tabs on the real page behind the test host: a design object
// copied in a design tab and pasted into a dropped DST file is stitched by
// the worker into one more block, as one undo step; the document opens as a
// design of its shapes; and two stitch-file tabs trade places by a drag in
// the tab bar, which never moves one among the design tabs. Screenshots go
// to TSR_STITCH_TAB_SHOTS when set.
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chooseMenuItem } from './browser';
import { type EditorSession, centreOf, openEditorPage, screenshots, startEditorSession } from './editor-page';

const DST = fs.readFileSync(new URL('../../core/tests/data/machine-files/random1.dst', import.meta.url));

let session: EditorSession;
let page: Page;
const shot = screenshots(() => page, process.env.TSR_STITCH_TAB_SHOTS);

beforeAll(async () => {
  session = await startEditorSession('tsr-stitch-tabs-');
  page = await openEditorPage(session.browser, session.host);
});

afterAll(async () => {
  await session?.close();
});

/** Drops a DST file on the canvas or the stitch-file view and waits for its tab. */
async function dropDst(name: string): Promise<void> {
  const tabs = await page.locator('.ss-tab[data-tab-kind="stitch"]').count();
  await page.evaluate(
    ({ bytes, name }) => {
      const target = document.querySelector('.ss-canvas-wrap, .stitch-file-view')!;
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], name));
      for (const type of ['dragenter', 'dragover', 'drop']) target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    },
    { bytes: [...DST], name },
  );
  await expect.poll(() => page.locator('.ss-tab[data-tab-kind="stitch"]').count()).toBe(tabs + 1);
  await page.locator('.stitch-file-view').waitFor();
}

const front = () =>
  page.evaluate(() => {
    const tab = window.__tsrPage!.documents.stitchFiles.getState().active()!;
    return { blocks: tab.doc.blocks.length, live: tab.doc.blocks.filter((b) => b.source).map((b) => [b.name, b.stitches.length]), steps: tab.past.length };
  });

const tabOrder = () => page.locator('.ss-tab').evaluateAll((tabs) => tabs.map((t) => `${(t as HTMLElement).dataset.tabKind}:${t.querySelector('.ss-tab-name')?.textContent}`));

describe('a stitch-file tab', () => {
  it('stitches a pasted design object into one more block, as one undo step', async () => {
    await page.evaluate(() => {
      const { core, editor } = window.__tsrPage!.documents;
      const project = core.newProject({});
      const anchors = [[-10, -10], [10, -10], [10, 10], [-10, 10]].map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false }));
      const square = { id: 'square', name: 'Square', path: { subpaths: [{ closed: true, anchors }] }, colorId: project.palette[0]!.id, params: core.defaultStitchParams('fill'), visible: true, locked: false };
      editor.getState().openProjectInNewTab({ ...project, designName: 'Squares', objects: [square] });
      editor.getState().setSelection(['square']);
    });
    await chooseMenuItem(page, 'Edit', 'Copy');
    await dropDst('random1.dst');
    const opened = await front();

    await chooseMenuItem(page, 'Edit', 'Paste');
    await expect.poll(front).toMatchObject({ blocks: opened.blocks + 1, steps: opened.steps + 1 });
    const pasted = await front();
    expect(pasted.live).toEqual([['Square', expect.any(Number)]]);
    expect(pasted.live[0]![1]).toBeGreaterThan(50);

    await page.getByRole('button', { name: 'Undo' }).click();
    await expect.poll(front).toMatchObject({ blocks: opened.blocks, steps: opened.steps });
    await page.getByRole('button', { name: 'Redo' }).click();
    await expect.poll(front).toMatchObject({ blocks: opened.blocks + 1 });
    await page.locator('.toolbar-menu', { hasText: 'Edit' }).first().click();
    await shot('stitch-edit-menu');
    await page.keyboard.press('Escape');
  });

  it('opens as a design of its shapes in a new design tab', async () => {
    const designTabs = await page.locator('.ss-tab[data-tab-kind="design"]').count();
    await chooseMenuItem(page, 'Edit', 'Open as design');
    await page.locator('.stitch-file-view').waitFor({ state: 'detached' });
    await expect.poll(() => page.locator('.ss-tab[data-tab-kind="design"]').count()).toBe(designTabs + 1);
    const design = await page.evaluate(() => {
      const { project } = window.__tsrPage!.documents.editor.getState();
      return { name: project.designName, objects: project.objects.map((o) => [o.name, o.params.mode]) };
    });
    expect(design).toEqual({ name: 'random1.dst', objects: [['Square', 'fill']] });
    expect(await page.locator('.ss-tab.is-active').getAttribute('data-tab-kind')).toBe('design');
  });

  it('trades places with another stitch-file tab by a drag, and never moves among the design tabs', async () => {
    await dropDst('second.dst');
    const before = await tabOrder();
    const stitchTabs = before.filter((t) => t.startsWith('stitch:'));
    expect(stitchTabs).toEqual(['stitch:random1.dst', 'stitch:second.dst']);

    const drag = async (from: string, to: string, side: 'left' | 'right') => {
      const start = await centreOf(page, from);
      const box = (await page.locator(to).boundingBox())!;
      await page.mouse.move(start.x, start.y);
      await page.mouse.down();
      const x = side === 'left' ? box.x + box.width * 0.25 : box.x + box.width * 0.75;
      await page.mouse.move(x, box.y + box.height / 2, { steps: 8 });
      await page.mouse.up();
    };
    const second = '.ss-tab[data-tab-kind="stitch"]:nth-last-child(1)';
    await drag(second, '.ss-tab[data-tab-kind="stitch"] >> nth=0', 'left');
    const moved = await tabOrder();
    expect(moved.filter((t) => t.startsWith('stitch:'))).toEqual(['stitch:second.dst', 'stitch:random1.dst']);
    expect(moved.filter((t) => t.startsWith('design:'))).toEqual(before.filter((t) => t.startsWith('design:')));

    // Dropped on a design tab it stays where it is and only comes to the front.
    // (The other tab: a second press on the same tab so soon would start renaming it.)
    await drag('.ss-tab[data-tab-kind="stitch"] >> nth=1', '.ss-tab[data-tab-kind="design"] >> nth=0', 'left');
    expect(await tabOrder()).toEqual(moved);
    expect(await page.locator('.ss-tab.is-active .ss-tab-name').innerText()).toBe('random1.dst');
  });

  it('holds saving and the commands that stitch while its blocks are stitched, and shows that it is busy', async () => {
    await page.evaluate(() => window.__tsrPage!.documents.stitchFiles.setState({ liveWorkBusy: true }));
    await page.locator('.work-busy').waitFor();
    const disabled = async (menu: string, items: string[]) => {
      await page.locator('.toolbar-menu', { hasText: menu }).first().click();
      const states = await Promise.all(items.map((name) => page.getByRole('menuitem', { name, exact: true }).isDisabled()));
      await page.keyboard.press('Escape');
      return states;
    };
    expect(await disabled('File', ['Save', 'Save as…', 'Open…'])).toEqual([true, true, false]);
    expect(await disabled('Edit', ['Open as design'])).toEqual([true]);
    await page.evaluate(() => window.__tsrPage!.documents.stitchFiles.setState({ liveWorkBusy: false }));
    await page.locator('.work-busy').waitFor({ state: 'detached' });
    expect(await disabled('File', ['Save'])).toEqual([false]);
  });
});
