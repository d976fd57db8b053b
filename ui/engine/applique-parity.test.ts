import { beforeAll, describe } from 'vitest';
import { type Core, loadCoreFromBytes } from './core';
import { type CoreCase, itAnswersCases, readCaseTable } from './parity';
import { readCoreWasm } from './testing';

interface AppliqueCase extends CoreCase {
  readonly fn: 'appliqueSteps';
}

// Core's native tests run the same table (core/applique/applique_cases_test.cpp);
// answers compare as JSON text, so every needle point agrees to the digit.
const cases = readCaseTable<AppliqueCase>('applique_cases.json');

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function run(c: AppliqueCase): unknown {
  const [path, params, maxSatin, strength] = c.args as Parameters<Core['appliqueSteps']>;
  const steps = core.appliqueSteps(path, params, maxSatin ?? undefined, strength ?? undefined);
  return {
    steps: steps.map((step) => ({ ...step, runs: step.runs.map((points) => Array.from(points)) })),
  };
}

describe('the WebAssembly core answers the appliqué cases as the native build does', () => {
  itAnswersCases(cases, run);
});
