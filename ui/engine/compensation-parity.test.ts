import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import type { CompileOptions, SettingsSnapshot } from '../model/plan';
import type { Project } from '../model/project';
import { type Core, loadCoreFromBytes } from './core';
import { readCoreWasm } from './testing';

interface CompensationCase {
  readonly name: string;
  readonly fn: 'compileProjectPlan';
  readonly args: readonly [Project, CompileOptions, Partial<SettingsSnapshot>];
  readonly expect?: unknown;
  readonly error?: string;
}

// Core's native tests run the same table (core/plan/position_compensation_test.cpp).
const table = JSON.parse(
  readFileSync(new URL('../../core/tests/data/compensation_cases.json', import.meta.url), 'utf8'),
) as { readonly cases: readonly CompensationCase[] };

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

describe('the WebAssembly core compensates plans as the native build does', () => {
  it.each(table.cases)('$name', (c) => {
    const run = () => core.compileProjectPlanRecords(...c.args);
    if (c.error !== undefined) {
      expect(run).toThrow(c.error);
    } else {
      expect(JSON.stringify(run())).toBe(JSON.stringify(c.expect));
    }
  });

  it('answers whether compensation is on and when the compile refuses it', () => {
    const [project] = table.cases[0]!.args;
    expect(core.isCompensationEnabled(project)).toBe(true);
    expect(core.isCompensationEnabled({ ...project, positionCompensation: undefined })).toBe(false);
    expect(core.compensationRefusal(project, true)).toEqual({ key: 'position.error.multihoop' });
    expect(core.compensationRefusal(project, false)).toBeNull();
  });
});
