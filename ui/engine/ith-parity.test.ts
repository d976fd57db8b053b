import { beforeAll, describe } from 'vitest';
import type { Project } from '../model/project';
import { type Core, loadCoreFromBytes } from './core';
import { type CoreCase, itAnswersCases, readCaseTable } from './parity';
import { readCoreWasm } from './testing';

// Core's native tests run the same table (core/ith/ith_cases_test.cpp);
// answers compare as JSON text, so every needle point agrees to the digit.
const cases = readCaseTable<CoreCase>('ith_cases.json');

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const asLists = (runs: readonly Float64Array[]) => ({ runs: runs.map((run) => Array.from(run)) });

function run(c: CoreCase): unknown {
  const args: unknown = c.args;
  switch (c.fn) {
    case 'ithSeamRuns':
      return asLists(core.ithSeamRuns(...(args as Parameters<Core['ithSeamRuns']>)));
    case 'ithStepRuns':
      return asLists(core.ithStepRuns(...(args as Parameters<Core['ithStepRuns']>)));
    case 'compileProjectPlan': {
      const [project, options, settings] = args as [Project, object, object];
      return core.compileProjectPlanRecords(project, options, settings);
    }
    default:
      return (core[c.fn as keyof Core] as (...a: unknown[]) => unknown)(...(args as unknown[]));
  }
}

describe('the WebAssembly core answers the in-the-hoop cases as the native build does', () => {
  itAnswersCases(cases, run);
});
