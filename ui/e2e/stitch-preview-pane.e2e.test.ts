// The stitch-file view's preview on the real page behind the test host: the
// statistics of a dropped PES file from another program agree with what our
// reader makes of it; a longer file of our own writer plays, scrubs and
// jumps through its plan, a jump into a block selects that block, and the
// background choice is stored.
// Screenshots go to TSR_STITCH_PREVIEW_SHOTS when set.
import fs from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import type { StitchBlock } from '../engine/operations/files';
import type { StitchPlan } from '../model/plan';
import { type EditorSession, openEditorPage, screenshots, startEditorSession } from './editor-page';

const FIXTURE = '/work/shared/fixtures/machine-files/random1-me.pes';

let session: EditorSession;
let page: Page;
let core: Core;
/** The plan the tab shows: the file as our reader cut it into blocks, joined again. */
let shown: StitchPlan;
let read: StitchPlan;
/** Rows of 2 mm stitches in three patches of three threads, each patch led in by a jump. */
let long: { bytes: Uint8Array; shown: StitchPlan };
const shot = screenshots(() => page, process.env.TSR_STITCH_PREVIEW_SHOTS);

function patch(id: string, hex: string, left: number): StitchBlock {
  const stitches: StitchBlock['stitches'][number][] = [{ x: left, y: -10, cmd: 'jump' }];
  for (let row = 0; row < 40; row += 1) for (let k = 0; k <= 10; k += 1) stitches.push({ x: left + (row % 2 ? 20 - 2 * k : 2 * k), y: -10 + row * 0.5, cmd: 'stitch' });
  return { id, color: { id, name: id, hex }, stitches };
}

/** Drops a file on the window as a person drags one in, and waits for its preview. */
async function drop(name: string, bytes: Uint8Array, commands: number): Promise<void> {
  // Files are dropped on the design canvas: back to the design tab first.
  await page.evaluate(() => window.__tsrPage!.documents.stitchFiles.getState().setActive(null));
  await page.locator('.ss-canvas-wrap').waitFor();
  await page.evaluate(
    ({ name, data }) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(data)], name));
      const target = document.querySelector('.ss-canvas-wrap')!;
      for (const type of ['dragenter', 'dragover', 'drop']) target.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    },
    { name, data: [...bytes] },
  );
  await page.locator(`.stitch-preview-canvas[data-plan-commands="${commands}"]`).waitFor({ state: 'attached' });
}

beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  const bytes = new Uint8Array(fs.readFileSync(FIXTURE));
  read = core.openStitchFile('random1-me.pes', bytes);
  shown = core.blocksToPlan(core.planToBlocks(read));
  const written = core.machineFileBytes('pes', core.blocksToPlan([patch('blue', '#2a5cc8', -40), patch('red', '#d03030', -10), patch('gold', '#d8a21a', 20)]), 'patches');
  long = { bytes: written, shown: core.blocksToPlan(core.planToBlocks(core.openStitchFile('patches.pes', written))) };
  session = await startEditorSession('tsr-stitch-preview-');
  page = await openEditorPage(session.browser, session.host);
  await drop('random1-me.pes', bytes, shown.stitches.length);
});

afterAll(async () => {
  await session?.close();
});

const position = async () => Number(await page.locator('.stitch-preview-canvas').getAttribute('data-position'));
const counter = () => page.locator('.stitch-preview-pane .preview-counter').textContent();
const button = (name: string) => page.locator('.stitch-file-view').getByRole('button', { name, exact: true });
const selected = () => page.evaluate(() => window.__tsrPage!.documents.stitchFiles.getState().active()!.selectedIds);

describe('the stitch-file preview', () => {
  it('shows the whole plan our reader gives, with its statistics', async () => {
    const n = shown.stitches.length;
    expect(Number(await page.locator('.stitch-preview-canvas').getAttribute('data-plan-commands'))).toBe(n);
    expect(await position()).toBe(n);
    expect(await counter()).toBe(`Stitch ${n.toLocaleString('en')} of ${n.toLocaleString('en')}`);
    const stat = async (term: string) => (await page.locator('.stitch-preview-stat', { has: page.locator('dt', { hasText: term }) }).locator('dd').textContent())?.trim();
    expect(read.stats.stitchCount).toBeGreaterThan(0);
    expect(await stat('Stitches')).toBe(read.stats.stitchCount.toLocaleString('en'));
    expect(await stat('Colour changes')).toBe(String(read.stats.colorChanges));
    const size = (mm: number) => String(Math.round(mm * 10) / 10);
    expect(await stat('Size')).toBe(`${size(read.stats.maxX - read.stats.minX)} × ${size(read.stats.maxY - read.stats.minY)} mm`);
    expect(await page.locator('.stitch-preview-threads li').count()).toBe(new Set(read.threadOrder.map((t) => t.id || t.hex)).size);
    // No hoop: the file brings none.
    expect(await page.locator('.stitch-stage .ss-hoop-frame').count()).toBe(0);
    await shot('whole');
  });

  it('plays from the start, pauses, steps and scrubs', async () => {
    await drop('patches.pes', long.bytes, long.shown.stitches.length);
    const n = long.shown.stitches.length;
    expect(n).toBeGreaterThan(1000);
    await button('Play').click();
    await expect.poll(position).toBeGreaterThan(0);
    await button('Pause').click();
    const paused = await position();
    expect(paused).toBeLessThan(n);
    await page.waitForTimeout(300);
    expect(await position()).toBe(paused);
    await button('One stitch forward').click();
    expect(await position()).toBe(paused + 1);
    await page.locator('.stitch-preview-pane .preview-scrubber').fill('40');
    await expect.poll(position).toBe(40);
    expect(await counter()).toBe(`Stitch 40 of ${n.toLocaleString('en')}`);
    await shot('scrubbed');
  });

  it('jumps to the jump starts, selecting the block a jump lies in', async () => {
    const shown = long.shown;
    const starts = shown.stitches.flatMap((c, i) => (c.cmd === 'jump' && shown.stitches[i - 1]?.cmd !== 'jump' ? [i] : [])).filter((i) => i > 0);
    expect(starts.length).toBeGreaterThan(1);
    await button('Back to the start').click();
    expect(await position()).toBe(0);
    expect(await button('Previous jump').isDisabled()).toBe(true);
    await button('Next jump').click();
    expect(await position()).toBe(starts[0]);
    const blocks = core.planToBlocks(core.openStitchFile('patches.pes', long.bytes));
    const tabBlocks = await page.evaluate(() => window.__tsrPage!.documents.stitchFiles.getState().active()!.doc.blocks.map((b) => b.id));
    // The block whose own commands hold the jump start is the one chosen.
    const planStarts = core.blockPlanStarts(blocks);
    const t = starts[0]!;
    const owner = planStarts.findIndex((s, k) => s >= 0 && s <= t && t < s + blocks[k]!.stitches.filter((c) => c.cmd !== 'end').length);
    expect(owner).toBeGreaterThanOrEqual(0);
    expect(await selected()).toEqual([tabBlocks[owner]]);
    await button('Next jump').click();
    expect(await position()).toBe(starts[1]);
    await button('Previous jump').click();
    expect(await position()).toBe(starts[0]);
    // From the last jump start the next jump goes to the end, where "to end" is disabled.
    await page.locator('.stitch-preview-pane .preview-scrubber').fill(String(starts.at(-1)));
    await button('Next jump').click();
    expect(await position()).toBe(shown.stitches.length);
    expect(await button('To the end').isDisabled()).toBe(true);
  });

  it('stores the background choice', async () => {
    const stored = () => page.evaluate(() => localStorage.getItem('hemforge.darkStitchBg'));
    await button('Dark background').click();
    expect(await stored()).toBe('0');
    await shot('light');
    await button('Dark background').click();
    expect(await stored()).toBe('1');
  });
});
