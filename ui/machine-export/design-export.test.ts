import fs from 'node:fs';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Core } from '../engine/core';
import { fillObject, squarePath } from '../editor/store/testing';
import type { DesignObject, Project } from '../model/project';
import type { SettingsSnapshot, StitchPlan } from '../model/plan';
import type { DesignExportParts } from './design-export';
import { pageIthPackage } from './ith-package';
import { type ExportArgs, type FileExportArgs, loadExportRoad, runningLine, testPlans, unstamped } from './testing';

let road: Awaited<ReturnType<typeof loadExportRoad>>;
let core: Core;
beforeAll(async () => {
  road = await loadExportRoad();
  core = road.core;
});
afterAll(() => {
  vi.unstubAllGlobals();
});

function setUp(
  parts: Partial<DesignExportParts> = {},
  answer?: (args: ExportArgs) => unknown,
  fileAnswer?: (args: FileExportArgs) => unknown,
) {
  const win = road.window(parts, answer, fileAnswer);
  const design = (objects: DesignObject[], extra: Partial<Project> = {}) =>
    win.editor.getState().commit({ ...win.editor.getState().project, designName: 'Rose', objects, ...extra });
  return { ...win, core, design };
}

const running = (id: string, points: [number, number][], extra: Partial<DesignObject> = {}) => runningLine(core, id, points, extra);

// In 0.1 mm as the machine counts, halves upwards; -0 read as 0.
const unit = (mm: number) => Math.floor(mm * 10 + 0.5) || 0;
const needlePoints = (plan: StitchPlan) =>
  plan.stitches.filter((command) => command.cmd === 'stitch').map((command) => [unit(command.x), unit(command.y)]);

describe('exporting one format', () => {
  it('follows the machine settings: a trim distance longer than the travel leaves no trim in the file', async () => {
    // Two squares of one colour 12 mm apart: the factory trim distance (8 mm) cuts the travel, 30 mm does not.
    const trimsOf = async (settings?: () => SettingsSnapshot) => {
      const { core, exports, design, sent } = setUp(settings ? { settings } : {});
      design([fillObject(core, 'a', squarePath(-11, -2.5, 5)), fillObject(core, 'b', squarePath(6, -2.5, 5))]);
      await exports.run({ kind: 'format', format: 'dst' });
      const file = sent()[0]!.files[0]!;
      return core.openStitchFile(file.name, new Uint8Array(file.data)).stitches.filter((c) => c.cmd === 'trim').length;
    };
    const snapshot = (trimThresholdMm: number): SettingsSnapshot => ({ maxSatinStitchMm: 8, runningDynamicStrength: 4, trimThresholdMm, tieStitchMm: 0.7, machineSpeedSpm: 600 });
    expect(await trimsOf(() => snapshot(8))).toBe(1);
    expect(await trimsOf(() => snapshot(30))).toBe(0);
  });

  it('writes the plan that our reader opens with the same needle points, and names the proposed file', async () => {
    const { core, exports, toasts, design, sent, editor } = setUp();
    design([fillObject(core, 'a', squarePath(-10, -10, 20))]);
    await exports.run({ kind: 'format', format: 'dst' });
    const [args] = sent();
    expect(args!.folder).toBe(false);
    expect(args!.files).toHaveLength(1);
    const file = args!.files[0]!;
    expect(file.name).toMatch(/^\d{8}-\d{4}_Rose\.dst$/);
    expect(file.sidecars).toEqual([]);
    const plan = core.compileProjectPlan(editor.getState().project, { tieStitches: true });
    const opened = core.openStitchFile(file.name, new Uint8Array(file.data));
    expect(needlePoints(opened)).toEqual(needlePoints(plan));
    expect(toasts).toEqual([['ok', `${file.name} exported — ${plan.stats.stitchCount.toLocaleString('en-US')} stitches.`]]);
  });

  it('names the file the host wrote in its toast, not the one it proposed, and opens the dialog beside the design', async () => {
    const typed = (args: ExportArgs) => ({ count: 1, paths: [`/Out/${unstamped(args.files[0]!.name).replace('Rose', 'Tulip')}`] });
    const { core, exports, toasts, design, sent, sentFiles, editor } = setUp({}, typed, () => '/Out/drawing.svg');
    editor.getState().setFilePath('/Designs/Rose.tsr');
    design([fillObject(core, 'a', squarePath(-10, -10, 20))]);
    await exports.run({ kind: 'format', format: 'dst' });
    const n = core.compileProjectPlan(editor.getState().project, { tieStitches: true }).stats.stitchCount;
    expect(toasts).toEqual([['ok', `Tulip.dst exported — ${n.toLocaleString('en-US')} stitches.`]]);
    expect((sent()[0] as ExportArgs & { near?: string }).near).toBe('/Designs/Rose.tsr');
    await exports.run({ kind: 'vector', vector: 'svg' });
    expect(toasts[1]![1]).toContain('drawing.svg');
    expect((sentFiles()[0] as FileExportArgs & { near?: string }).near).toBe('/Designs/Rose.tsr');
  });

  it('says there is nothing to stitch for an empty design and asks the host nothing', async () => {
    const { exports, toasts, sent, design } = setUp();
    design([]);
    await exports.run({ kind: 'format', format: 'pes' });
    expect(sent()).toEqual([]);
    expect(toasts).toEqual([['err', 'No embroiderable objects.']]);
  });

  it('asks before writing a design larger than its hoop, and before a JEF of a plan that stops', async () => {
    const declined: string[] = [];
    const { exports, asked, sent, design, toasts } = setUp({ confirmJefStops: async () => (declined.push('jef'), false) });
    design([fillObject(core, 'a', squarePath(-60, -10, 20))], { hoop: { name: '100 x 100', widthMm: 100, heightMm: 100 } });
    await exports.run({ kind: 'format', format: 'vp3' });
    expect(asked).toEqual(['oversize 100 x 100']);
    expect(sent()).toHaveLength(1);
    expect(toasts.filter(([kind]) => kind === 'err')).toEqual([]);

    design([running('a', [[0, 0], [10, 0]], { stopAfter: true }), running('b', [[0, 5], [10, 5]])]);
    await exports.run({ kind: 'format', format: 'jef' });
    expect(declined).toEqual(['jef']);
    expect(sent()).toHaveLength(1);  // the notice was declined: nothing written, nothing said
  });

  it('ends with the changed-design message when the design changes while its plan is computed', async () => {
    let whileComputing: (project: Project) => StitchPlan = () => {
      throw new Error('not set');
    };
    const worker = await testPlans(core, { heavy: true, worker: async (job) => whileComputing(job.project) });
    const { core: c, exports, toasts, sent, design } = setUp({ plans: worker.plans });
    design([fillObject(c, 'a', squarePath(0, 0, 10))]);
    whileComputing = (project) => {
      design([fillObject(c, 'b', squarePath(0, 0, 5))]);
      return c.compileProjectPlan(project, { tieStitches: true });
    };
    await exports.run({ kind: 'format', format: 'dst' });
    expect(sent()).toEqual([]);
    expect(toasts).toEqual([['err', 'Export failed: The design changed during calculation. Please start the export again.']]);
    expect(worker.released).toHaveLength(1);
  });
});

describe('obtaining the plan of an export', () => {
  const square = () => [fillObject(core, 'a', squarePath(-10, -10, 20))];

  it('writes the plan the tab has cached for this very design, compiling nothing', async () => {
    const worker = await testPlans(core);
    const { exports, design, sent, editor } = setUp({ plans: worker.plans });
    design(square());
    const { project, activeTabId } = editor.getState();
    // A plan the cache holds for the design: told apart from a fresh compile by its needle points.
    const other = { ...project, objects: [running('r', [[-20, 0], [20, 0]])] };
    const cached = core.compileProjectPlan(other, { tieStitches: true });
    worker.slots.storePlan(activeTabId, project, cached);
    await exports.run({ kind: 'format', format: 'dst' });
    const file = sent()[0]!.files[0]!;
    expect(needlePoints(core.openStitchFile(file.name, new Uint8Array(file.data)))).toEqual(needlePoints(cached));
    expect(worker.pageCompiles()).toBe(0);
    expect(worker.submitted).toEqual([]);
  });

  it('compiles a heavy design in the stitch worker under the preview key of the tab, and lets the job go', async () => {
    const worker = await testPlans(core, { heavy: true });
    const { exports, design, sent, editor } = setUp({ plans: worker.plans });
    design(square());
    const tab = editor.getState().activeTabId;
    await exports.run({ kind: 'all' });
    expect(worker.submitted.map(({ kind, key, options }) => [kind, key, options.tieStitches])).toEqual([['canonical-plan', `${tab}||0`, true]]);
    expect(worker.released).toEqual([`${tab}||0`]);
    expect(worker.pageCompiles()).toBe(0);
    expect(sent()[0]!.files).toHaveLength(7);
    // The worker's plan is the tab's cached plan now: a second export asks nothing more.
    await exports.run({ kind: 'format', format: 'pes' });
    expect(worker.submitted).toHaveLength(1);
  });

  // The error class of the modules the export road loaded.
  const failing = async () => {
    const { CalculationError } = await import('../engine/core');
    return new CalculationError('fill.error.empty', { objectId: 'a', objectName: 'Leaf', stage: 'fill', messageKey: 'fill.error.empty' });
  };
  const markCases: [string, { heavy: boolean; failure: () => Promise<unknown> | unknown; edit?: boolean }, boolean][] = [
    ['a calculation failure of the worker is marked on the tab', { heavy: true, failure: failing }, true],
    ['an engine message key counts as a calculation failure', { heavy: true, failure: () => new Error('quilt.error.noRoute') }, true],
    ['any other failure of the worker is not marked', { heavy: true, failure: () => new Error('worker unavailable') }, false],
    ['a calculation failure after the design changed is not marked', { heavy: true, failure: failing, edit: true }, false],
    ['a compile on the page that fails at once is not marked', { heavy: false, failure: failing }, false],
  ];
  it.each(markCases)('%s', async (_name, { heavy, failure: make, edit }, marked) => {
    const failure = await make();
    let onJob = () => {};
    const worker = await testPlans(core, {
      heavy,
      worker: async () => {
        onJob();
        throw failure;
      },
    });
    const failingCore = heavy ? core : { ...core, compileProjectPlan: () => { throw failure; } };
    const plans = heavy ? worker.plans : (await import('./export-plans')).exportPlans({
      fetch: { slots: worker.slots, road: { designLoad: core.designLoad, compileOnPage: failingCore.compileProjectPlan, submit: () => { throw new Error('no job'); } }, snapshot: () => ({}) as SettingsSnapshot },
      failures: worker.failures,
      requestIthPackage: () => ({ promise: Promise.reject(new Error('none')), release() {} }),
    });
    const { exports, design, toasts, sent, editor } = setUp({ plans });
    design(square());
    const tab = editor.getState().activeTabId;
    worker.failures.getState().reportCalcFailure('export', tab, true, new Error('earlier'));
    if (edit) onJob = () => design([fillObject(core, 'b', squarePath(0, 0, 5))]);
    await exports.run({ kind: 'format', format: 'dst' });
    expect(sent()).toEqual([]);
    expect(toasts).toHaveLength(1);
    expect(toasts[0]![0]).toBe('err');
    // The earlier mark went when the export began; a new one only for a calculation failure on the unchanged design.
    expect(worker.failures.getState().failed.has(`${tab}|export`)).toBe(marked);
    if (marked && failure instanceof Error && failure.message === 'fill.error.empty') expect(worker.failures.getState().diagnostics[`${tab}|export`]).toMatchObject({ objectName: 'Leaf' });
  });
});

describe('exporting a vector drawing', () => {
  const text = (args: FileExportArgs) => new TextDecoder().decode(new Uint8Array(args.data));

  it.each([
    ['svg', /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" width="[\d.]+mm"/],
    ['dxf', /^0\nSECTION\n2\nHEADER\n9\n\$ACADVER\n1\nAC1015\n/],
  ] as const)('writes the %s of the design on screen without a plan, even beyond the hoop', async (vector, start) => {
    const worker = await testPlans(core);
    const planFor = vi.spyOn(worker.plans, 'planFor');
    const { exports, toasts, sent, sentFiles, asked, design, editor } = setUp({ plans: worker.plans });
    design([fillObject(core, 'a', squarePath(-80, -10, 20))], { hoop: { name: '100 x 100', widthMm: 100, heightMm: 100 } });
    await exports.run({ kind: 'vector', vector });
    const [args] = sentFiles();
    expect(unstamped(args!.defaultName)).toBe(`Rose.${vector}`);
    expect(text(args!)).toMatch(start);
    const project = editor.getState().project;
    expect(text(args!)).toBe(vector === 'svg' ? core.exportSvg(project) : core.exportDxf(project));
    expect(planFor).not.toHaveBeenCalled();
    expect(worker.pageCompiles()).toBe(0);
    expect(asked).toEqual([]);
    expect(sent()).toEqual([]);
    expect(toasts).toEqual([['ok', `${args!.defaultName} exported.`]]);
  });

  const cases: [string, () => unknown, [string, string][]][] = [
    ['a cancelled dialog says nothing', () => null, []],
    ['the host refusing the content shows its catalogue text', () => Promise.reject('publication.invalid'), [
      ['err', 'Export failed: The prepared export package is invalid. Prepare the export again.'],
    ]],
    ['any other host code shows as it came', () => Promise.reject('documents.io'), [['err', 'Export failed: documents.io']]],
  ];
  it.each(cases)('%s', async (_name, answer, expected) => {
    const { exports, toasts, design } = setUp({}, undefined, answer);
    design([fillObject(core, 'a', squarePath(-10, -10, 20))]);
    await exports.run({ kind: 'vector', vector: 'dxf' });
    expect(toasts).toEqual(expected);
  });
});

describe('exporting all formats', () => {
  it('writes the seven formats in export order into one folder, the EXP with its thread list', async () => {
    const { core, exports, toasts, sent, design } = setUp();
    design([fillObject(core, 'a', squarePath(-10, -10, 20)), fillObject(core, 'b', squarePath(15, 0, 8), 'blue')]);
    await exports.run({ kind: 'all' });
    const [args] = sent();
    expect(args!.folder).toBe(true);
    expect(args!.files.map((file) => unstamped(file.name))).toEqual(
      ['dst', 'exp', 'pes', 'jef', 'vp3', 'xxx', 'tap'].map((ext) => `Rose.${ext}`),
    );
    const exp = args!.files[1]!;
    expect(exp.sidecars.map((sidecar) => sidecar.ext)).toEqual(['inf']);  // no drawing surface under Node: no picture
    expect(toasts[0]![0]).toBe('ok');
    expect(toasts.at(-1)![1]).toContain('Rose');
  });

  it('writes a frame per prepared part and the assembly for an in-the-hoop design, into one folder', async () => {
    const cases = JSON.parse(fs.readFileSync(new URL('../../core/tests/data/ith_cases.json', import.meta.url), 'utf8')) as {
      cases: { fn: string; args: unknown[] }[];
    };
    const tab = cases.cases.find((c) => c.fn === 'planIthPackage')!.args[0] as Project;
    const { exports, sent, design } = setUp({ ithPackage: pageIthPackage(core, () => ({}) as SettingsSnapshot) });
    design(tab.objects as DesignObject[], { palette: tab.palette });
    await exports.run({ kind: 'format', format: 'dst' });
    const [args] = sent();
    expect(args!.folder).toBe(true);
    const names = args!.files.map((file) => file.name);
    expect(names.at(-1)).toMatch(/^Rose_ITH\d\d_Assembly\.dst$/);
    for (const file of args!.files) expect(core.openStitchFile(file.name, new Uint8Array(file.data)).stats.stitchCount).toBeGreaterThan(0);
  });

  it('plans an in-the-hoop package in the stitch worker and marks its calculation failure on the tab', async () => {
    const cases = JSON.parse(fs.readFileSync(new URL('../../core/tests/data/ith_cases.json', import.meta.url), 'utf8')) as {
      cases: { fn: string; args: unknown[] }[];
    };
    const tab = cases.cases.find((c) => c.fn === 'planIthPackage')!.args[0] as Project;
    const worker = await testPlans(core);
    const ok = setUp({ plans: worker.plans });
    ok.design(tab.objects as DesignObject[], { palette: tab.palette });
    await ok.exports.run({ kind: 'format', format: 'dst' });
    expect(ok.sent()[0]!.files.at(-1)!.name).toMatch(/^Rose_ITH\d\d_Assembly\.dst$/);
    expect(worker.released).toEqual(['ith-package']);
    expect(worker.pageCompiles()).toBe(0);

    const { CalculationError } = await import('../engine/core');
    const refusal = new CalculationError('ith.error.split', { objectId: 'p', objectName: 'Flap', stage: 'ith', messageKey: 'ith.error.split' });
    const broken = await testPlans(core, { ithPackage: async () => Promise.reject(refusal) });
    const bad = setUp({ plans: broken.plans });
    bad.design(tab.objects as DesignObject[], { palette: tab.palette });
    await bad.exports.run({ kind: 'all' });
    const tabId = bad.editor.getState().activeTabId;
    expect(bad.sent()).toEqual([]);
    expect(bad.toasts[0]![0]).toBe('err');
    expect(broken.failures.getState().diagnostics[`${tabId}|export`]).toMatchObject({ objectName: 'Flap' });
    expect(broken.released).toEqual(['ith-package']);
  });

  it('answers an in-the-hoop design with the failure while no package planner is there', async () => {
    const { core, exports, toasts, sent, design } = setUp();
    const pouch: DesignObject = { ...fillObject(core, 'a', squarePath(0, 0, 20)), params: { mode: 'ith' } as never };
    design([pouch]);
    await exports.run({ kind: 'all' });
    expect(sent()).toEqual([]);
    expect(toasts).toEqual([['err', 'Export failed: This project type will be available in a later version.']]);
  });
});
