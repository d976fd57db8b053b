// Exporting through the test host, with the save and folder dialogs
// answered from a file: every machine format of a compiled design lands
// where it was asked to and opens again with the plan's needle points; all
// formats go into one folder; the Export menu's items take the same road;
// the SVG and DXF drawings hold the design's objects; the host refuses a
// mismatched extension, a name with a separator and a drawing that is not
// one, and replaces an existing file in one step.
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

// The needle points in 0.1 mm and the thread colour of every block, of the
// design's plan and of a file read back by our reader, in the page. VP3 and
// XXX are written only: their read-back reads them.
async function needlesAndColours(on: Page, file?: string): Promise<{ needles: number[][]; colours: string[] }> {
  const bytes = file ? [...fs.readFileSync(file)] : null;
  return on.evaluate(
    ({ name, data }) => {
      const { documents } = window.__tsrPage!;
      const format = name?.slice(name.lastIndexOf('.') + 1);
      const plan = !data
        ? documents.core.compileProjectPlan(documents.editor.getState().project, { tieStitches: true })
        : format === 'vp3' || format === 'xxx'
          ? documents.core.readBackStitchFile(format, new Uint8Array(data))
          : documents.core.openStitchFile(name!, new Uint8Array(data));
      const unit = (mm: number) => Math.floor(mm * 10 + 0.5) || 0;
      // A stop repeats the thread before it, as every file lists it.
      const colours: string[] = [];
      let next = 0;
      if (plan.stitches.length > 0) colours.push(plan.threadOrder[next++]?.hex ?? '');
      for (const c of plan.stitches) {
        if (c.cmd === 'colorChange') colours.push(plan.threadOrder[next++]?.hex ?? '');
        if (c.cmd === 'stop') colours.push(colours.at(-1)!);
      }
      return { needles: plan.stitches.filter((c) => c.cmd === 'stitch').map((c) => [unit(c.x), unit(c.y)]), colours };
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
    const planned = await needlesAndColours(page);
    expect(planned.needles.length).toBeGreaterThan(50);
    expect(planned.colours).toHaveLength(2);
    for (const format of ['dst', 'exp', 'pes', 'jef', 'vp3', 'xxx', 'tap']) {
      answerDialogs(path.join(out(), `rose.${format}`));
      await runExport(page, { kind: 'format', format });
      // The toast names the file written, which the dialog's answer named, not the proposed one.
      await expect.poll(() => toastText(page), { message: format }).toMatch(new RegExp(`(^|[^_\\w])rose\\.${format} exported — [\\d,]+ stitches\\.$`));
      const file = path.join(out(), `rose.${format}`);
      expect(fs.statSync(file).size, format).toBeGreaterThan(0);
      // A PES stream starts at the corner of its stitches' box.
      const read = await needlesAndColours(page, file);
      expect(read.needles, format).toEqual(format === 'pes' ? fromCorner(planned.needles) : planned.needles);
      // DST, EXP and TAP carry no colours, JEF the nearest of its fixed palette.
      if (['pes', 'vp3', 'xxx'].includes(format)) expect(read.colours, format).toEqual(planned.colours);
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
    await expect.poll(() => toastText(page)).toMatch(/(^|[^_\w])rose\.dst exported — [\d,]+ stitches\.$/);
    expect(fs.readdirSync(out())).toEqual(['rose.dst']);
    await chooseMenuItem(page, 'Export', 'Export all formats…');
    await expect.poll(() => fs.readdirSync(path.join(home, 'All')).length).toBe(9);
  });

  it('names the file it wrote when the user typed another name, and opens each dialog where a desktop program does', async () => {
    const asked = () => fs.readFileSync(`${answers()}.asked`, 'utf8').trim().split('\n').map((line) => JSON.parse(line) as { dialog: string; directory?: string });
    // A typed name keeps the format's extension: the toast names tulip.exp, not the stamped proposal.
    answerDialogs(path.join(out(), 'tulip.txt'));
    await runExport(page, { kind: 'format', format: 'exp' });
    await expect.poll(() => toastText(page)).toMatch(/(^|[^_\w])tulip\.exp exported — [\d,]+ stitches\.$/);
    expect(fs.readdirSync(out()).sort()).toEqual(['tulip.bmp', 'tulip.exp', 'tulip.inf']);
    // The next machine file starts in the folder used last; the export folder, never chosen, in Documents.
    answerDialogs();
    await runExport(page, { kind: 'format', format: 'dst' });
    await runExport(page, { kind: 'all' });
    // A design that has a file of its own: beside it.
    const designs = path.join(home, 'Designs');
    fs.mkdirSync(designs);
    await page.evaluate((file) => window.__tsrPage!.documents.editor.getState().setFilePath(file), path.join(designs, 'rose.tsr'));
    await runExport(page, { kind: 'all' });
    expect(asked().map((request) => [request.dialog, request.directory])).toEqual([
      ['save', path.join(home, 'Documents')],
      ['save', out()],
      ['folder', path.join(home, 'Documents')],
      ['folder', designs],
    ]);
  });

  it('says which typed folder is not a folder, and writes nothing', async () => {
    const typo = path.join(home, 'Ou');
    answerDialogs(typo);
    await runExport(page, { kind: 'all' });
    await expect.poll(() => toastText(page)).toContain(`the chosen path is not an existing folder: ${typo}`);
    expect(fs.existsSync(typo)).toBe(false);
  });

  it('draws a black thread in the EXP picture as black, not as the palette’s nearest blend', async () => {
    await page.evaluate(() => {
      const { documents } = window.__tsrPage!;
      const state = documents.editor.getState();
      const black = { ...state.project.palette[0]!, hex: '#000000' };
      const anchors = [[-40, -40], [40, 40]].map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false }));
      state.commit({
        ...state.project,
        palette: [black, ...state.project.palette.slice(1)],
        objects: [{ id: 'thin', name: 'thin', path: { subpaths: [{ closed: false, anchors }] }, colorId: black.id, params: documents.core.defaultStitchParams('running'), visible: true, locked: false }] as never,
      });
    });
    answerDialogs(path.join(out(), 'line.exp'));
    await runExport(page, { kind: 'format', format: 'exp' });
    await expect.poll(() => fs.existsSync(path.join(out(), 'line.bmp'))).toBe(true);
    const bmp = fs.readFileSync(path.join(out(), 'line.bmp'));
    const colours = new Set<string>();
    for (let at = 1078; at < bmp.length; at++) {
      const entry = 54 + 4 * bmp[at]!;
      colours.add([bmp[entry + 2], bmp[entry + 1], bmp[entry]].join(','));  // stored blue, green, red
    }
    expect([...colours].sort()).toEqual(['0,0,0', '255,255,255']);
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

describe('exporting the design as a drawing', () => {
  it('writes an SVG from the Export menu that parses as a drawing in millimetres of the design’s objects', async () => {
    answerDialogs(path.join(out(), 'rose.svg'));
    await chooseMenuItem(page, 'Export', 'SVG — vector graphic…');
    // The file the dialog's answer named.
    await expect.poll(() => toastText(page)).toMatch(/^rose\.svg exported\.$/);
    const svg = fs.readFileSync(path.join(out(), 'rose.svg'), 'utf8');
    const drawing = await page.evaluate((text) => {
      const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
      const root = doc.documentElement;
      return {
        broken: doc.getElementsByTagName('parsererror').length > 0,
        root: root.localName,
        namespace: root.namespaceURI,
        size: [root.getAttribute('width'), root.getAttribute('height'), root.getAttribute('viewBox')],
        title: doc.querySelector('title')?.textContent,
        paths: [...doc.querySelectorAll('path')].map((p) => [p.getAttribute('data-name'), p.getAttribute('fill'), p.getAttribute('stroke')]),
      };
    }, svg);
    const palette = await page.evaluate(() => window.__tsrPage!.documents.editor.getState().project.palette.map((entry) => entry.hex));
    // The square from −15 to 15 and the line at y = 25 from −20 to 20, framed by 2 mm.
    expect(drawing).toEqual({
      broken: false,
      root: 'svg',
      namespace: 'http://www.w3.org/2000/svg',
      size: ['44mm', '44mm', '-22 -17 44 44'],
      title: 'Rose',
      paths: [['square', palette[0], null], ['line', 'none', palette[1] ?? palette[0]]],
    });
  });

  it('writes a DXF of one layer per object whose polylines hold the outlines with y up', async () => {
    answerDialogs(path.join(out(), 'rose.dxf'));
    await chooseMenuItem(page, 'Export', 'DXF — CAD/plotter…');
    // The file the dialog's answer named.
    await expect.poll(() => toastText(page)).toMatch(/^rose\.dxf exported\.$/);
    const lines = fs.readFileSync(path.join(out(), 'rose.dxf'), 'utf8').split('\n');
    expect(lines.slice(0, 8)).toEqual(['0', 'SECTION', '2', 'HEADER', '9', '$ACADVER', '1', 'AC1015']);
    expect(lines.slice(-3)).toEqual(['0', 'EOF', '']);
    const polylines: { layer: string; closed: string; points: number[][] }[] = [];
    for (let i = 0; i < lines.length; i += 2) {
      const [code, value] = [lines[i], lines[i + 1]];
      if (code === '0' && value === 'LWPOLYLINE') polylines.push({ layer: '', closed: '', points: [] });
      const current = polylines.at(-1);
      if (!current) continue;
      if (code === '8') current.layer = value!;
      if (code === '70') current.closed = value!;
      if (code === '10') current.points.push([Number(value)]);
      if (code === '20') current.points.at(-1)!.push(Number(value));
    }
    expect(polylines).toEqual([
      { layer: 'square', closed: '1', points: [[-15, 15], [15, 15], [15, -15], [-15, -15]] },
      { layer: 'line', closed: '0', points: [[-20, -25], [20, -25]] },
    ]);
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
    await page.click('.jef-stop-notice .btn-primary');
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
    const shouting = await call(host, 'export_file', JSON.stringify({ defaultName: 'rose.svg', data: bytes('<SVG/>') }));
    expect([shouting.kind, shouting.body.toString()]).toEqual(['error', 'publication.invalid']);
    expect(fs.readdirSync(out())).toEqual([]);
  });
});
