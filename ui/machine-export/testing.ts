// A design window over a real core for the export tests, with the host's
// export command scripted. Loaded once per test file: the page's modules
// read the framework and the locale when they load.
import { vi } from 'vitest';
import type { Core } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { testEditor, testEnv } from '../editor/store/testing';
import { type FakeCall, fakeHost, stubPage } from '../host/testing';
import type { DesignObject } from '../model/project';
import type { DesignExportParts } from './design-export';
import { createExportPhaseStore } from '../window/export-phase';

export type HostFile = { name: string; data: number[]; sidecars: { ext: string; data: number[] }[] };
export type ExportArgs = { folder: boolean; files: HostFile[] };
/** What the single-file export receives. */
export type FileExportArgs = { defaultName: string; data: number[]; sidecars: unknown[] };

export async function loadExportRoad() {
  let answer: (args: ExportArgs) => unknown = (args) => args.files.length;
  let fileAnswer: (args: FileExportArgs) => unknown = (args) => `/chosen/${args.defaultName}`;
  const host = fakeHost({
    desktop_machine_export: (args: ExportArgs) => answer(args),
    export_file: (args: FileExportArgs) => fileAnswer(args),
  });
  stubPage({ internals: host.internals });
  vi.resetModules();
  const [{ loadCoreFromBytes }, { setLocale }, { createDesignExport }, { createNameNudge }] = await Promise.all([
    import('../engine/core'),
    import('../messages/i18n'),
    import('./design-export'),
    import('../documents/name-nudge'),
  ]);
  setLocale('en');
  const core: Core = await loadCoreFromBytes(readCoreWasm());

  /** A fresh window; `parts` replace the defaults (no nudge answer, every question answered yes). */
  function window(
    parts: Partial<DesignExportParts> = {},
    hostAnswer?: (args: ExportArgs) => unknown,
    fileExportAnswer?: (args: FileExportArgs) => unknown,
  ) {
    answer = hostAnswer ?? ((args) => args.files.length);
    fileAnswer = fileExportAnswer ?? ((args) => `/chosen/${args.defaultName}`);
    host.calls.length = 0;
    const { editor, stitchFiles } = testEditor(testEnv(core));
    const toasts: [string, string][] = [];
    const asked: string[] = [];
    const target = {
      core,
      editor,
      stitchFiles,
      storage: { getItem: () => null, setItem() {}, removeItem() {} },
      notify: (kind: string, text: string) => void toasts.push([kind, text]),
    };
    const exports = createDesignExport(target as never, {
      phase: createExportPhaseStore(),
      nudge: createNameNudge(target, async () => null),
      confirmOversize: async (hoop) => (asked.push(`oversize ${hoop}`), true),
      confirmJefStops: async () => (asked.push('jef'), true),
      ...parts,
    });
    const sent = () => host.calls.filter((call: FakeCall) => call.command === 'desktop_machine_export').map((call) => call.args as ExportArgs);
    const sentFiles = () => host.calls.filter((call: FakeCall) => call.command === 'export_file').map((call) => call.args as FileExportArgs);
    return { editor, exports, toasts, asked, sent, sentFiles };
  }

  return { core, window };
}

/** A name without its time stamp. */
export const unstamped = (name: string) => name.replace(/^\d{8}-\d{4}_/, '');

/** An open running line through the points, in red. */
export function runningLine(core: Core, id: string, points: [number, number][], extra: Partial<DesignObject> = {}): DesignObject {
  const anchors = points.map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false }));
  return {
    id,
    name: id,
    path: { subpaths: [{ closed: false, anchors }] },
    colorId: 'red',
    params: core.defaultStitchParams('running'),
    visible: true,
    locked: false,
    ...extra,
  };
}
