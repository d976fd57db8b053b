// Exporting through the test host, with the save and folder dialogs
// answered from a file: every machine format of a compiled design lands
// where it was asked to and opens again with the plan's needle points; all
// formats go into one folder; the Export menu's items take the same road;
// the host refuses a mismatched extension and a name with a separator, and
// replaces an existing file in one step.
import fs from 'node:fs';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type TestHost, chooseMenuItem, launchBrowser, openScriptedWindow } from './browser';
import { call, privateHome } from './host-calls';

let browser: Browser;
let home: string;
let host: TestHost;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  home = privateHome('tsr-export-').home;
  fs.mkdirSync(out(), { recursive: true });
  ({ host, page } = await openScriptedWindow(browser, home, answers()));
  await drawRose(page);
});
afterEach(() => {
  host?.stop('keep');
  fs.rmSync(home, { recursive: true, force: true });
});

const out = () => path.join(home, 'Out');
const answers = () => path.join(home, 'dialog-answers');
const answerDialogs = (...paths: string[]) => fs.writeFileSync(answers(), paths.map((p) => JSON.stringify(p)).join('\n') + '\n');
const unstamped = (name: string) => name.replace(/^\d{8}-\d{4}_/, '');

// A named design of two colours: a filled square and a running line.
async function drawRose(on: Page): Promise<void> {
  await on.evaluate(() => {
    const { documents } = window.__tsrPage!;
    const state = documents.editor.getState();
    const square = [[-15, -15], [15, -15], [15, 15], [-15, 15]].map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false }));
    const line = [[-20, 25], [20, 25]].map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false }));
    const [first, second] = state.project.palette;
    state.commit({
      ...state.project,
      designName: 'Rose',
      objects: [
        { id: 'square', name: 'square', path: { subpaths: [{ closed: true, anchors: square }] }, colorId: first!.id, params: documents.core.defaultStitchParams('fill'), visible: true, locked: false },
        { id: 'line', name: 'line', path: { subpaths: [{ closed: false, anchors: line }] }, colorId: (second ?? first)!.id, params: documents.core.defaultStitchParams('running'), visible: true, locked: false },
      ] as never,
    });
  });
}

async function runExport(on: Page, request: unknown): Promise<void> {
  await on.evaluate((r) => window.__tsrPage!.documents.exports.run(r as never), request);
}

const toastText = (on: Page) => on.evaluate(() => document.querySelector('.toast')?.textContent ?? '');

// The needle points in 0.1 mm of the design's plan and of a file read back by our reader, in the page.
async function needlePoints(on: Page, file?: string): Promise<number[][]> {
  const bytes = file ? [...fs.readFileSync(file)] : null;
  return on.evaluate(
    ({ name, data }) => {
      const { documents } = window.__tsrPage!;
      const plan = data
        ? documents.core.openStitchFile(name!, new Uint8Array(data))
        : documents.core.compileProjectPlan(documents.editor.getState().project, { tieStitches: true });
      const unit = (mm: number) => Math.floor(mm * 10 + 0.5) || 0;
      return plan.stitches.filter((c) => c.cmd === 'stitch').map((c) => [unit(c.x), unit(c.y)]);
    },
    { name: file ? path.basename(file) : null, data: bytes },
  );
}

function fromCorner(points: number[][]): number[][] {
  const x = Math.min(...points.map((p) => p[0]!));
  const y = Math.min(...points.map((p) => p[1]!));
  return points.map(([px, py]) => [px! - x, py! - y]);
}

describe('exporting a design', () => {
  it('writes each machine format through the save dialog, and our reader opens it with the plan’s needle points', async () => {
    const planned = await needlePoints(page);
    expect(planned.length).toBeGreaterThan(50);
    for (const format of ['dst', 'exp', 'pes', 'jef', 'vp3', 'xxx', 'tap']) {
      answerDialogs(path.join(out(), `rose.${format}`));
      await runExport(page, { kind: 'format', format });
      await expect.poll(() => toastText(page), { message: format }).toMatch(new RegExp(`_Rose\\.${format} exported — [\\d,]+ stitches\\.$`));
      const file = path.join(out(), `rose.${format}`);
      expect(fs.statSync(file).size, format).toBeGreaterThan(0);
      // VP3 and XXX are written only; a PES stream starts at the corner of its stitches' box.
      const expected = format === 'pes' ? fromCorner(planned) : planned;
      if (format !== 'vp3' && format !== 'xxx') expect(await needlePoints(page, file), format).toEqual(expected);
    }
    expect(fs.readdirSync(out()).sort()).toEqual(
      ['rose.bmp', 'rose.dst', 'rose.exp', 'rose.inf', 'rose.jef', 'rose.pes', 'rose.tap', 'rose.vp3', 'rose.xxx'],
    );
    expect(fs.readFileSync(path.join(out(), 'rose.bmp')).subarray(0, 2).toString()).toBe('BM');
    // Nothing of the packages is left behind.
    const prepared = path.join(home, 'state', 'com.fernwaldstudio.tessaryn', 'machine-prepared');
    expect(fs.existsSync(prepared) ? fs.readdirSync(prepared) : []).toEqual([]);
  });

  it('writes all seven formats into one chosen folder under their stamped names', async () => {
    answerDialogs(out());
    await runExport(page, { kind: 'all' });
    await expect.poll(() => toastText(page)).toContain('Rose');
    const names = fs.readdirSync(out()).map(unstamped).sort();
    expect(names).toEqual(['Rose.bmp', 'Rose.dst', 'Rose.exp', 'Rose.inf', 'Rose.jef', 'Rose.pes', 'Rose.tap', 'Rose.vp3', 'Rose.xxx']);
    expect(fs.readdirSync(out()).every((name) => /^\d{8}-\d{4}_Rose\./.test(name))).toBe(true);
  });

  it('runs from the Export menu: one format through the save dialog, all formats into a folder', async () => {
    answerDialogs(path.join(out(), 'rose.dst'), path.join(home, 'All'));
    fs.mkdirSync(path.join(home, 'All'));
    await chooseMenuItem(page, 'Export', 'DST — embroidery file…');
    await expect.poll(() => toastText(page)).toMatch(/_Rose\.dst exported — [\d,]+ stitches\.$/);
    expect(fs.readdirSync(out())).toEqual(['rose.dst']);
    await chooseMenuItem(page, 'Export', 'Export all formats…');
    await expect.poll(() => fs.readdirSync(path.join(home, 'All')).length).toBe(9);
  });

  it('replaces an existing file in one step, leaving no temporary file beside it', async () => {
    const file = path.join(out(), 'rose.dst');
    fs.writeFileSync(file, 'an older design');
    answerDialogs(file);
    await runExport(page, { kind: 'format', format: 'dst' });
    expect(fs.readFileSync(file).subarray(0, 3).toString()).toBe('LA:');
    expect(fs.readdirSync(out())).toEqual(['rose.dst']);
  });
});

describe('the re-hooping sequence', () => {
  it('writes one file per hoop into the folder, and only the second and third stop after their registration marks', async () => {
    answerDialogs(out());
    // Three hoops as the layout hands them over: a registration mark above a square, in each hoop's own frame.
    await page.evaluate(() => {
      const { documents } = window.__tsrPage!;
      const colour = documents.editor.getState().project.palette[0]!.id;
      const anchors = (points: number[][]) => points.map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false }));
      const hoop = (k: number) => ({
        objects: [
          { id: `mark-${k}`, name: 'mark', path: { subpaths: [{ closed: false, anchors: anchors([[-5, -40], [5, -40]]) }] }, colorId: colour, params: documents.core.defaultStitchParams('running'), visible: true, locked: false, registration: true },
          { id: `part-${k}`, name: 'part', path: { subpaths: [{ closed: true, anchors: anchors([[-10, -10], [10, -10], [10, 10], [-10, 10]]) }] }, colorId: colour, params: documents.core.defaultStitchParams('fill'), visible: true, locked: false },
        ] as never,
      });
      documents.exports.setRehoopLayout({ frames: () => [hoop(1), hoop(2), hoop(3)] });
    });
    const exported = runExport(page, { kind: 'rehoop', format: 'jef' });
    // The second hoop stops: the JEF stop notice asks first.
    await page.click('.export-question .btn-primary');
    await exported;
    await expect.poll(() => toastText(page)).toBe('3 hoop files exported (…_Rahmen1, _Rahmen2 …).');
    const files = fs.readdirSync(out()).sort();
    expect(files.map(unstamped)).toEqual(['Rose_Rahmen1.jef', 'Rose_Rahmen2.jef', 'Rose_Rahmen3.jef']);
    // A JEF keeps a stop as a colour change; only the marks' stitches come before it.
    const halts = await page.evaluate(
      (read) =>
        read.map(({ name, data }) => {
          const plan = window.__tsrPage!.documents.core.openStitchFile(name, new Uint8Array(data));
          const at = plan.stitches.findIndex((c) => c.cmd === 'colorChange');
          return at < 0 ? 'no stop' : plan.stitches.slice(0, at).every((c) => c.cmd !== 'stitch' || Math.abs(c.y + 40) < 0.2) ? 'after the marks' : 'elsewhere';
        }),
      files.map((name) => ({ name, data: [...fs.readFileSync(path.join(out(), name))] })),
    );
    expect(halts).toEqual(['no stop', 'after the marks', 'after the marks']);
  });
});

describe('the host’s refusals', () => {
  const bytes = (text: string) => [...Buffer.from(text)];

  it('refuses a chosen file of another format and a name with a separator, and writes nothing', async () => {
    answerDialogs(path.join(out(), 'sheet.png'));
    const mismatched = await call(host, 'export_file', JSON.stringify({ defaultName: 'sheet.pdf', data: bytes('%PDF-1.4') }));
    expect([mismatched.kind, mismatched.body.toString()]).toEqual(['error', 'publication.invalid']);
    const separated = await call(host, 'desktop_machine_export', JSON.stringify({ folder: true, files: [{ name: '../rose.dst', data: [1] }] }));
    expect([separated.kind, separated.body.toString()]).toEqual(['error', 'publication.invalid']);
    expect(fs.readdirSync(out())).toEqual([]);
  });
});
