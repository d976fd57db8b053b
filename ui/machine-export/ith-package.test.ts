// The in-the-hoop export's package over the WebAssembly core: the case
// file's tab design gives the tab's own frame before the assembly, each
// frame compiled and named after its root.
import fs from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import type { SettingsSnapshot } from '../model/plan';
import type { Project } from '../model/project';
import { ithFileStems } from './ith-export';
import { pageIthPackage } from './ith-package';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const CASES = JSON.parse(fs.readFileSync(new URL('../../core/tests/data/ith_cases.json', import.meta.url), 'utf8')) as {
  cases: { name: string; fn: string; args: unknown[] }[];
};

describe('the in-the-hoop package of the export', () => {
  it('plans a frame per prepared part before the assembly, each with stitches', async () => {
    const tab = CASES.cases.find((c) => c.fn === 'planIthPackage')!;
    const project = tab.args[0] as Project;
    const pkg = await pageIthPackage(core, () => ({}) as SettingsSnapshot)(project);
    expect(pkg.frames.length).toBeGreaterThanOrEqual(2);
    expect(pkg.frames.map((f) => f.index)).toEqual(pkg.frames.map((_, i) => i + 1));
    expect(pkg.frames.at(-1)!.rootId).toBeUndefined();
    for (const frame of pkg.frames) expect(frame.plan.stats.stitchCount).toBeGreaterThan(0);
    expect(ithFileStems(pkg, 'Pouch').at(-1)).toBe(`Pouch_ITH${String(pkg.frames.length).padStart(2, '0')}_Assembly`);
  });

  it('refuses a design with a kind this build cannot make, with its key', async () => {
    const tab = CASES.cases.find((c) => c.fn === 'planIthPackage')!.args[0] as Project;
    const zipped = { ...tab, objects: tab.objects.map((o) => (o.params.mode === 'ith' ? { ...o, params: { ...o.params, kind: 'zip-pouch' } } : o)) } as Project;
    await expect(pageIthPackage(core, () => ({}) as SettingsSnapshot)(zipped)).rejects.toThrow('ith.error.unavailable');
  });
});
