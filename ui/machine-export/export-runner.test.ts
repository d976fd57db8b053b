import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeHost, settle, stubPage } from '../host/testing';
import { createExportPhaseStore } from '../window/export-phase';

type Road = typeof import('./export-phase') & typeof import('./export-runner');

let road: Road;
let answer: (args: unknown) => unknown = () => null;
const host = fakeHost({ desktop_machine_export: (args) => answer(args) });
const page = { lang: 'en', dataset: {}, style: {}, hidden: false };

beforeAll(async () => {
  stubPage({ internals: host.internals });
  vi.stubGlobal('document', { documentElement: page, get hidden() { return page.hidden; } });
  vi.stubGlobal('requestAnimationFrame', (callback: () => void) => setTimeout(callback, 0));
  vi.resetModules();
  (await import('../messages/i18n')).setLocale('en');
  road = { ...(await import('./export-phase')), ...(await import('./export-runner')) };
});
beforeEach(() => {
  host.calls.length = 0;
  page.hidden = false;
});
afterAll(() => {
  vi.unstubAllGlobals();
});

// The window's one export phase.
const phase = createExportPhaseStore();

describe('the export phase', () => {
  it('runs one export at a time and drops a second one asked for meanwhile', async () => {
    let finish!: (value: string) => void;
    const first = road.withExportPhase(phase, () => new Promise<string>((resolve) => (finish = resolve)));
    await settle();
    expect(phase.getState().phase).toBe('preparing');
    const second = vi.fn(async () => 'second');
    expect(await road.withExportPhase(phase, second)).toBeUndefined();
    expect(second).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(finish).toBeTypeOf('function'));
    finish('first');
    expect(await first).toBe('first');
    expect(phase.getState().phase).toBeNull();
  });

  it('ends the phase when the action fails, and passes the failure on', async () => {
    page.hidden = true;
    await expect(road.withExportPhase(phase, async () => Promise.reject(new Error('broken')))).rejects.toThrow('broken');
    expect(phase.getState().phase).toBeNull();
    // Without a running export there is nothing to move on, and no wait.
    await road.advanceExportPhase(phase, 'writing');
    expect(phase.getState().phase).toBeNull();
  });
});

describe('the machine export', () => {
  it('sends every file with its side files as byte lists and reads the count, or null when cancelled', async () => {
    const answers: (number | null)[] = [2, null];
    answer = () => answers.shift();
    const files = [
      { name: 'a.exp', data: new Uint8Array([1, 2]), sidecars: [{ ext: 'inf', data: new Uint8Array([3]) }] },
      { name: 'a.dst', data: new Uint8Array([4]) },
    ];
    const phases: (string | null)[] = [];
    const result = await road.withExportPhase(phase, async () => {
      const written = await road.runMachineExport(files, 'folder', phase);
      phases.push(phase.getState().phase);
      return written;
    });
    expect(result).toEqual({ count: 2 });
    expect(phases).toEqual(['writing']);
    expect(host.calls[0]!.args).toEqual({
      folder: true,
      files: [
        { name: 'a.exp', data: [1, 2], sidecars: [{ ext: 'inf', data: [3] }] },
        { name: 'a.dst', data: [4], sidecars: [] },
      ],
      reportPaths: true,
    });
    expect(await road.runMachineExport([files[1]!])).toBeNull();
    expect((host.calls[1]!.args as { folder: boolean }).folder).toBe(false);
  });

  it('reads the written paths when the host gives them, and passes the document the dialog opens beside', async () => {
    const answers: unknown[] = [{ count: 1, paths: ['/Out/typed.dst'] }, 1];
    answer = () => answers.shift();
    const file = { name: '20261228-0009_Rose.dst', data: new Uint8Array([1]) };
    const written = await road.runMachineExport([file], 'file', undefined, '/Designs/rose.tsr');
    expect(written).toEqual({ count: 1, paths: ['/Out/typed.dst'] });
    expect(road.writtenName(written!, file.name)).toBe('typed.dst');
    expect((host.calls[0]!.args as { near?: string }).near).toBe('/Designs/rose.tsr');
    // An older host answers a bare count: the suggested name is all there is.
    const counted = await road.runMachineExport([file]);
    expect(road.writtenName(counted!, file.name)).toBe(file.name);
    expect(host.calls[1]!.args).not.toHaveProperty('near');
  });

  it('turns the host’s publication codes into their texts and passes every other code on as it came', async () => {
    const failures = ['publication.invalid', 'documents.io'];
    answer = () => {
      throw failures.shift();
    };
    const file = { name: 'a.dst', data: new Uint8Array([1]) };
    await expect(road.runMachineExport([file])).rejects.toThrow('The prepared export package is invalid. Prepare the export again.');
    await expect(road.runMachineExport([file])).rejects.toBe('documents.io');
  });
});

describe('export file names', () => {
  it('stamp the local time and carry the design name made safe', async () => {
    const at = new Date(2026, 0, 5, 7, 3);
    expect(road.exportStamp(at)).toBe('20260105-0703');
    const cases: [string, string][] = [
      ['Rose', '20260105-0703_Rose.dst'],
      [' .. . ', '20260105-0703_design.dst'],
      ['CON', '20260105-0703__CON.dst'],
      ['a/b:c', '20260105-0703_a-b-c.dst'],
    ];
    for (const [name, file] of cases) expect(road.exportFileName(name, '.dst', at)).toBe(file);
  });
});
