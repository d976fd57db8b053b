// Recognising shapes in an opened machine file on the real page behind the
// test host: a DST written by our own writer with a satin column (zigzag
// stitches) and a running line behind a jump is dropped, its block selected
// and converted through the Edit menu in one undo step; each piece carries a
// live object, and stitching the column again through the live-work road
// keeps its needle points and about its stitch count.
import fs from 'node:fs';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { loadCoreFromBytes } from '../engine/core';
import type { StitchBlock } from '../engine/operations/files';
import { readCoreWasm } from '../engine/testing';
import { type TestHost, chooseMenuItem, launchBrowser, openScriptedWindow } from './browser';
import { privateHome } from './host-calls';

// A 4 mm wide column 30 mm long, 0.4 mm between needle points along it, then a line of 3 mm stitches.
const column = Array.from({ length: 76 }, (_, k) => ({ x: -15 + 0.4 * k, y: k % 2 ? 4 : 0, cmd: 'stitch' as const }));
const line = Array.from({ length: 10 }, (_, k) => ({ x: -15 + 3 * k, y: 15, cmd: 'stitch' as const }));
const blocks: StitchBlock[] = [{ id: 's', color: { id: 'r', name: 'Red', hex: '#e14b3b' }, stitches: [...column, { x: -15, y: 15, cmd: 'jump' }, ...line] }];

let browser: Browser;
let host: TestHost;
let page: Page;
let home: string;

beforeAll(async () => {
  const core = await loadCoreFromBytes(readCoreWasm());
  const DST = core.machineFileBytes('dst', core.blocksToPlan(blocks), 'column');
  browser = await launchBrowser();
  home = privateHome('tsr-live-shapes-').home;
  ({ host, page } = await openScriptedWindow(browser, home, `${home}/dialog-answers`));
  await page.locator('.ss-canvas-wrap').waitFor();
  await page.evaluate(
    ({ bytes }) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], 'column.dst'));
      const target = document.querySelector('.ss-canvas-wrap')!;
      for (const type of ['dragenter', 'dragover', 'drop']) target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    },
    { bytes: [...DST] },
  );
  await page.locator('.stitch-block-row').first().waitFor();
});

afterAll(async () => {
  await browser?.close();
  host?.stop('keep');
  if (home) fs.rmSync(home, { recursive: true, force: true });
});

const front = () =>
  page.evaluate(() => {
    const tab = window.__tsrPage!.documents.stitchFiles.getState().active()!;
    return {
      steps: tab.past.length,
      modes: tab.doc.blocks.map((b) => b.source?.object.params.mode ?? null),
      stitched: tab.doc.blocks.map((b) => b.stitches.filter((s) => s.cmd === 'stitch').length),
    };
  });

describe('converting an opened machine file to live shapes', () => {
  it('makes the column and the line live in one undo step, and the column stitches again as it was', async () => {
    // The column as the reader gave it back: the first piece of the opened block.
    const opened = await page.evaluate(() => {
      const { core, stitchFiles } = window.__tsrPage!.documents;
      const block = stitchFiles.getState().active()!.doc.blocks[0]!;
      const [begin, end] = core.jumpPieces(block.stitches)[0]!;
      return block.stitches.slice(begin, end).filter((s) => s.cmd === 'stitch');
    });
    expect(opened.length).toBe(column.length);
    await page.locator('.stitch-block-row').first().click();
    await chooseMenuItem(page, 'Edit', 'Convert to editable shapes');
    await expect.poll(front).toMatchObject({ steps: 1, modes: ['running', 'running'] });
    const converted = await front();
    // The file holds the column's needle points; a line through them gives about as many stitches.
    expect(Math.abs(converted.stitched[0]! - column.length)).toBeLessThanOrEqual(column.length * 0.1);

    // Stitching the column's object again goes the worker road and gives the same needle points.
    const again = await page.evaluate(async () => {
      const files = window.__tsrPage!.documents.stitchFiles;
      const block = files.getState().active()!.doc.blocks[0]!;
      await files.getState().editLiveBlocks([{ id: block.id, patch: { params: { ...block.source!.object.params } } }]);
      const now = files.getState().active()!.doc.blocks[0]!;
      return { changed: now !== block, stitches: now.stitches.filter((s) => s.cmd === 'stitch') };
    });
    expect(again.changed).toBe(true);
    expect(Math.abs(again.stitches.length - column.length)).toBeLessThanOrEqual(column.length * 0.1);
    // Every needle point of the column is still stitched, within the resampling tolerance of 0.2 mm.
    for (const p of opened) {
      const nearest = Math.min(...again.stitches.map((s) => Math.hypot(s.x - p.x, s.y - p.y)));
      expect(nearest).toBeLessThanOrEqual(0.2);
    }

    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    await expect.poll(front).toMatchObject({ steps: 0, modes: [null] });
  });
});
