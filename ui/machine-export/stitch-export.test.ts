import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Core } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import { type FakeCall, fakeHost, stubPage } from '../host/testing';
import type { ExportArgs } from './testing';
import { createExportPhaseStore } from '../window/export-phase';

let answer: (args: ExportArgs) => unknown = (args) => args.files.length;
const host = fakeHost({ desktop_machine_export: (args: ExportArgs) => answer(args) });
let core: Core;
let createStitchExport: typeof import('./stitch-export').createStitchExport;
let translate: typeof import('../messages/i18n').translate;

beforeAll(async () => {
  stubPage({ internals: host.internals });
  vi.resetModules();
  const [facade, i18n, road] = await Promise.all([import('../engine/core'), import('../messages/i18n'), import('./stitch-export')]);
  i18n.setLocale('en');
  translate = i18n.translate;
  createStitchExport = road.createStitchExport;
  core = await facade.loadCoreFromBytes(readCoreWasm());
});
afterAll(() => vi.unstubAllGlobals());

/** A window with one stitch-file tab in front, read from a plan of a filled square. */
function stitchWindow() {
  host.calls.length = 0;
  const { editor, stitchFiles } = testEditor(testEnv(core));
  const plan = core.compileProjectPlan({ ...editor.getState().project, objects: [fillObject(core, 'a', squarePath(-10, -10, 20))] }, { tieStitches: true });
  stitchFiles.getState().openPlan('rose.dst', 'dst', core.planToBlocks(plan));
  const toasts: [string, string][] = [];
  const target = { core, editor, stitchFiles, storage: { getItem: () => null, setItem() {}, removeItem() {} }, notify: (kind: string, text: string) => void toasts.push([kind, text]) };
  const sent = () => host.calls.filter((call: FakeCall) => call.command === 'desktop_machine_export').map((call) => call.args as ExportArgs);
  return { exports: createStitchExport(target as never, createExportPhaseStore()), toasts, sent, plan };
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
    const n = reopened.stats.stitchCount;
    expect(n).toBeGreaterThan(50);
    expect(toasts).toEqual([['ok', translate('export.allSuccess', { name: 'rose.dst', n: n.toLocaleString('en') })]]);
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
