// Block editing in a stitch-file tab on the real page behind the test host:
// a dropped PES of three blocks (two neighbours of one colour, one with a
// jump inside) is merged, undone and redone by key, cut at its jumps,
// hidden, renamed, reordered by dragging and trimmed of a block through the
// block list, then exported as PES through the save dialog; our reader
// opens the file with the stitches and colours the edited blocks hold.
import fs from 'node:fs';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { loadCoreFromBytes } from '../engine/core';
import type { StitchBlock } from '../engine/operations/files';
import { readCoreWasm } from '../engine/testing';
import { type TestHost, launchBrowser, openScriptedWindow } from './browser';
import { privateHome } from './host-calls';

const line = (x0: number, y: number, n: number) => Array.from({ length: n }, (_, k) => ({ x: x0 + 2 * k, y, cmd: 'stitch' as const }));
const blocks: StitchBlock[] = [
  { id: 'a', color: { id: 'r', name: 'Red', hex: '#e14b3b' }, stitches: [...line(-20, -10, 12), { x: -20, y: 0, cmd: 'jump' }, ...line(-20, 0, 12)] },
  { id: 'b', color: { id: 'g', name: 'Green', hex: '#1f9d55' }, stitches: line(-20, 10, 12) },
  { id: 'c', color: { id: 'g', name: 'Green', hex: '#1f9d55' }, stitches: line(-20, 20, 12) },
];

let browser: Browser;
let host: TestHost;
let page: Page;
let home: string;
const answers = () => path.join(home, 'dialog-answers');

beforeAll(async () => {
  const core = await loadCoreFromBytes(readCoreWasm());
  const PES = core.machineFileBytes('pes', core.blocksToPlan(blocks), 'rows');
  browser = await launchBrowser();
  home = privateHome('tsr-block-edits-').home;
  ({ host, page } = await openScriptedWindow(browser, home, answers()));
  await page.locator('.ss-canvas-wrap').waitFor();
  await page.evaluate(
    ({ bytes }) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], 'rows.pes'));
      const target = document.querySelector('.ss-canvas-wrap')!;
      for (const type of ['dragenter', 'dragover', 'drop']) target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    },
    { bytes: [...PES] },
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
      names: tab.doc.blocks.map((b) => b.name ?? null),
      hidden: tab.doc.blocks.map((b) => b.hidden === true),
      hexes: tab.doc.blocks.map((b) => b.color.hex),
      counts: tab.doc.blocks.map((b) => b.stitches.length),
    };
  });
const row = (i: number) => page.locator('.stitch-block-row').nth(i);

describe('editing the blocks of a stitch file', () => {
  it('merges, undoes and redoes by key, splits, hides, renames, drags, deletes and exports what it shows', async () => {
    const opened = await front();
    expect(opened.hexes).toEqual(['#e14b3b', '#1f9d55', '#1f9d55']);

    await page.getByRole('button', { name: 'Merge same-colour neighbours (1)' }).click();
    await expect.poll(front).toMatchObject({ steps: 1, hexes: ['#e14b3b', '#1f9d55'] });
    expect(await page.getByRole('button', { name: /Merge same-colour neighbours/ }).count()).toBe(0);
    await page.keyboard.press('Control+z');
    await expect.poll(front).toMatchObject({ steps: 0, counts: opened.counts });
    await page.keyboard.press('Control+Shift+z');
    await expect.poll(front).toMatchObject({ steps: 1, hexes: ['#e14b3b', '#1f9d55'] });

    await row(0).getByRole('button', { name: 'Show split options' }).click();
    await page.getByRole('button', { name: /^Split at the jumps/ }).click();
    await expect.poll(front).toMatchObject({ steps: 2, hexes: ['#e14b3b', '#e14b3b', '#1f9d55'] });
    const cut = await front();
    expect(cut.counts[0]! + cut.counts[1]!).toBe(opened.counts[0]);

    await row(1).getByRole('button', { name: 'Show or hide' }).click();
    await expect.poll(front).toMatchObject({ steps: 3, hidden: [false, true, false] });

    await row(2).locator('.stitch-block-name').dblclick();
    await page.keyboard.type('Leaves');
    // Delete inside the field edits the text, not the blocks.
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Enter');
    await expect.poll(front).toMatchObject({ steps: 4, names: [null, null, 'Leave'] });

    await row(2).dragTo(row(0), { targetPosition: { x: 20, y: 2 } });
    await expect.poll(front).toMatchObject({ steps: 5, names: ['Leave', null, null], hexes: ['#1f9d55', '#e14b3b', '#e14b3b'] });

    await row(1).click();
    await page.keyboard.press('Delete');
    await expect.poll(front).toMatchObject({ steps: 6, names: ['Leave', null], hidden: [false, true] });

    const expected = await page.evaluate(() => {
      const { core, stitchFiles } = window.__tsrPage!.documents;
      const plan = core.blocksToPlan(stitchFiles.getState().active()!.doc.blocks);
      return { stitches: plan.stitches.filter((c) => c.cmd === 'stitch').length, colours: plan.threadOrder.map((t) => t.hex) };
    });
    expect(expected.colours).toEqual(['#1f9d55']);

    const file = path.join(home, 'rows-edited.pes');
    fs.writeFileSync(answers(), JSON.stringify(file) + '\n');
    await page.evaluate(() => window.__tsrPage!.documents.stitchExports.run({ kind: 'format', format: 'pes' }));
    await expect.poll(() => fs.existsSync(file), { timeout: 20_000 }).toBe(true);
    const read = await page.evaluate(
      ({ data }) => {
        const plan = window.__tsrPage!.documents.core.openStitchFile('rows-edited.pes', new Uint8Array(data));
        return { stitches: plan.stitches.filter((c) => c.cmd === 'stitch').length, colours: plan.threadOrder.map((t) => t.hex.toLowerCase()) };
      },
      { data: [...fs.readFileSync(file)] },
    );
    expect(read).toEqual(expected);
  });
});
