import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Core } from '../engine/core';
import type { StitchDoc } from '../engine/operations/files';
import { readCoreWasm } from '../engine/testing';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import { type FakeCall, fakeHost, stubPage } from '../host/testing';
import type { ExportArgs } from './testing';
import { createExportPhaseStore } from '../window/export-phase';
import { createJefStopNotice } from './jef-stop-notice';

let answer: (args: ExportArgs) => unknown = (args) => args.files.length;
const host = fakeHost({ desktop_machine_export: (args: ExportArgs) => answer(args) });
let core: Core;
let createStitchExport: typeof import('./stitch-export').createStitchExport;
let stitchFileRoad: typeof import('./stitch-file-dispatch').stitchFileRoad;
let translate: typeof import('../messages/i18n').translate;

beforeAll(async () => {
  stubPage({ internals: host.internals });
  vi.resetModules();
  const [facade, i18n, road, dispatch] = await Promise.all([
    import('../engine/core'),
    import('../messages/i18n'),
    import('./stitch-export'),
    import('./stitch-file-dispatch'),
  ]);
  stitchFileRoad = dispatch.stitchFileRoad;
  i18n.setLocale('en');
  translate = i18n.translate;
  createStitchExport = road.createStitchExport;
  core = await facade.loadCoreFromBytes(readCoreWasm());
});
afterAll(() => vi.unstubAllGlobals());

let front: () => StitchDoc = () => {
  throw new Error('no stitch window yet');
};

/** A window with one stitch-file tab in front, read from a plan of a filled square. */
function stitchWindow(notice = createJefStopNotice(() => null)) {
  host.calls.length = 0;
  const { editor, stitchFiles } = testEditor(testEnv(core));
  const plan = core.compileProjectPlan({ ...editor.getState().project, objects: [fillObject(core, 'a', squarePath(-10, -10, 20))] }, { tieStitches: true });
  stitchFiles.getState().openPlan('rose.dst', 'dst', core.planToBlocks(plan));
  front = () => stitchFiles.getState().active()!.doc;
  const toasts: [string, string][] = [];
  const target = { core, editor, stitchFiles, storage: { getItem: () => null, setItem() {}, removeItem() {} }, notify: (kind: string, text: string) => void toasts.push([kind, text]) };
  const sent = () => host.calls.filter((call: FakeCall) => call.command === 'desktop_machine_export').map((call) => call.args as ExportArgs);
    const phase = createExportPhaseStore();
  const road = stitchFileRoad(core, stitchFiles, notice, phase);
  return { exports: createStitchExport(target as never, phase, road), toasts, sent, plan, stitchFiles, phase };
}

describe('the stitch-file tab on the Export menu', () => {
  it('writes all seven formats, EXP first with its colour list, into a folder and names the stitches', async () => {
    answer = (args) => args.files.length;
    const { exports, toasts, sent } = stitchWindow();
    await exports.run({ kind: 'all' });
    const [args] = sent();
    expect(args!.folder).toBe(true);
    expect(args!.files.map((f) => f.name)).toEqual(['rose.exp', 'rose.dst', 'rose.pes', 'rose.jef', 'rose.vp3', 'rose.xxx', 'rose.tap']);
    expect(args!.files[0]!.sidecars.map((s) => s.ext)).toContain('inf');
    // The file as written opens again with the stitches of the tab.
    const reopened = core.openStitchFile('rose.dst', new Uint8Array(args!.files[1]!.data), null, 600);
    expect(reopened.stats.stitchCount).toBeGreaterThan(50);
    // The toast counts every entry of the tab's blocks, the moves between stitches too.
    const entries = front().blocks.reduce((sum, block) => sum + block.stitches.length, 0);
    expect(entries).toBeGreaterThan(reopened.stats.stitchCount);
    expect(toasts).toEqual([['ok', translate('export.allSuccess', { name: 'rose.dst', n: entries.toLocaleString('en') })]]);
  });

  it('counts the stitches of hidden blocks in the toast but writes only the visible ones', async () => {
    answer = (args) => args.files.length;
    const { exports, toasts, sent, stitchFiles } = stitchWindow();
    const [first] = front().blocks;
    const hidden = { ...first!, id: 'hidden', hidden: true as const, stitches: [{ x: 40, y: 40, cmd: 'stitch' as const }, { x: 41, y: 40, cmd: 'stitch' as const }] };
    stitchFiles.getState().openDoc({ ...front(), name: '.dst', blocks: [first!, hidden] });
    await exports.run({ kind: 'all' });
    const [args] = sent();
    // A name that is only an extension leaves no stem of its own.
    expect(args!.files[1]!.name).toBe('stickdatei.dst');
    const reopened = core.openStitchFile('x.dst', new Uint8Array(args!.files[1]!.data), null, 600);
    expect(reopened.stats.maxX).toBeLessThan(30);
    const entries = first!.stitches.length + 2;
    expect(toasts).toEqual([['ok', translate('export.allSuccess', { name: '.dst', n: entries.toLocaleString('en') })]]);
  });

  it.each([
    ['a JEF file', { kind: 'format', format: 'jef' } as const, 1],
    ['all formats', { kind: 'all' } as const, 7],
  ])('asks the window\'s notice before stops go into %s: cancel ends the export, export writes', async (_case, request, files) => {
    answer = (args) => args.files.length;
    const notice = createJefStopNotice(() => null);
    const { exports, sent, toasts, stitchFiles, phase } = stitchWindow(notice);
    const [first] = front().blocks;
    const stopped = [...first!.stitches.slice(0, 10), { ...first!.stitches[9]!, cmd: 'stop' as const }, ...first!.stitches.slice(10)];
    stitchFiles.getState().openDoc({ ...front(), blocks: [{ ...first!, stitches: stopped }] });

    const cancelled = exports.run(request);
    await vi.waitFor(() => expect(notice.getState().open).toBe(true));
    expect(phase.getState().phase).not.toBeNull();
    notice.getState().dismiss(false);
    await cancelled;
    expect(sent()).toEqual([]);
    expect(toasts).toEqual([]);
    // The export is over: the Export menu is open to the next one.
    expect(phase.getState().phase).toBeNull();

    const accepted = exports.run(request);
    await vi.waitFor(() => expect(notice.getState().open).toBe(true));
    notice.getState().dismiss(true);
    await accepted;
    expect(sent().map((a) => a.files.length)).toEqual([files]);
    expect(phase.getState().phase).toBeNull();
  });

  it('sends one format through the save dialog, and a cancelled dialog says nothing', async () => {
    answer = () => null;
    const { exports, toasts, sent } = stitchWindow();
    await exports.run({ kind: 'format', format: 'pes' });
    expect(sent().map((a) => [a.folder, a.files.map((f) => f.name)])).toEqual([[false, ['rose.pes']]]);
    expect(toasts).toEqual([]);
  });

  it('shows the host\'s refusal as the export error', async () => {
    answer = () => {
      throw 'documents.io';
    };
    const { exports, toasts } = stitchWindow();
    await exports.run({ kind: 'format', format: 'dst' });
    expect(toasts).toHaveLength(1);
    expect(toasts[0]![0]).toBe('err');
  });
});
