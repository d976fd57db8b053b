import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import type { CheckMessage } from '../model/plan';
import type { Project } from '../model/project';
import type { BadAngle } from '../model/settings/defaults';
import { type Core, loadCoreFromBytes } from './core';
import { readCoreWasm } from './testing';

type CheckCase =
  | {
      readonly name: string;
      readonly fn: 'analyzeDesign';
      readonly args: readonly [Project, BadAngle | null, null, object];
      readonly expect: readonly CheckMessage[];
    }
  | { readonly name: string; readonly fn: 'optimizeObjectOrder'; readonly args: readonly [Project, object]; readonly expect: unknown }
  | { readonly name: string; readonly fn: 'sortObjectsByColor'; readonly args: readonly [Project]; readonly expect: unknown };

function answer(core: Core, c: CheckCase): unknown {
  switch (c.fn) {
    case 'analyzeDesign':
      return core.analyzeDesign(c.args[0], c.args[1], null, c.args[3]);
    case 'optimizeObjectOrder':
      return core.optimizeObjectOrder(...c.args);
    case 'sortObjectsByColor':
      return core.sortObjectsByColor(...c.args);
  }
}

// Core's native tests run the same table (core/plan/design_checks_test.cpp).
const table = JSON.parse(
  readFileSync(new URL('../../core/tests/data/check_cases.json', import.meta.url), 'utf8'),
) as { readonly cases: readonly CheckCase[] };

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

describe('the WebAssembly core checks and orders designs as the native build does', () => {
  it.each(table.cases)('$name', (c) => {
    expect(JSON.stringify(answer(core, c))).toBe(JSON.stringify(c.expect));
  });

  it('reads the findings off a plan the caller already has', () => {
    const c = table.cases.find((x) => x.name.includes('copy over another'));
    if (c?.fn !== 'analyzeDesign') throw new Error('the table lost its copy case');
    const [project, badAngle, , snap] = c.args;
    const plan = core.compileProjectPlan(project, { tieStitches: true }, snap);
    expect(core.analyzeDesign(project, badAngle, plan, snap)).toEqual(c.expect);
  });
});
