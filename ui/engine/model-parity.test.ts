import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, type ModelOperationName, loadCoreFromBytes } from './core';
import { type CoreCase, itAnswersCases, readCaseTable } from './parity';
import { readCoreWasm } from './testing';

interface ModelCase extends CoreCase {
  readonly fn: ModelOperationName;
}

// Core's native tests run the same table (core/model/model_cases_test.cpp).
const cases = readCaseTable<ModelCase>('model_cases.json');

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function run(c: ModelCase): unknown {
  // Each case starts the id counter afresh, as the native run does.
  core.useUuidSource('sequence');
  const operation = core[c.fn] as (...args: readonly unknown[]) => unknown;
  return operation(...c.args);
}

describe('the WebAssembly core answers the model cases as the native build does', () => {
  it('has cases to compare', () => {
    expect(cases.length).toBeGreaterThan(100);
  });


  itAnswersCases(cases, run);
});
