import { beforeAll, describe } from 'vitest';
import { type Core, loadCoreFromBytes } from './core';
import { type CoreCase, itAnswersCases, readCaseTable } from './parity';
import { readCoreWasm } from './testing';

interface QuiltCase extends CoreCase {
  readonly fn:
    | 'quiltPath'
    | 'quiltPattern'
    | 'contourSource'
    | 'contourOffset'
    | 'contourPath'
    | 'smoothCornerPath'
    | 'ringsSelfIntersect'
    | 'ringNestingDepth'
    | 'allowanceOutline';
}

// Core's native tests run the same table (core/quilt/quilt_cases_test.cpp);
// answers compare as JSON text, so every needle point agrees to the digit.
const cases = readCaseTable<QuiltCase>('quilt_cases.json');

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const plain = (runs: readonly Float64Array[]) => runs.map((run) => Array.from(run));

function run(c: QuiltCase): unknown {
  if (c.fn === 'quiltPath') {
    const [path, params, pin] = c.args as Parameters<Core['quiltPath']>;
    const { runs, seams } = core.quiltPath(path, params, pin ?? undefined);
    return { runs: plain(runs), seams };
  }
  if (c.fn === 'quiltPattern') {
    const [pattern, size, box] = c.args as Parameters<Core['quiltPattern']>;
    return plain(core.quiltPattern(pattern, size, box));
  }
  const operation = core[c.fn] as (...args: readonly unknown[]) => unknown;
  return operation(...c.args);
}

describe('the WebAssembly core answers the quilt and contour cases as the native build does', () => {
  itAnswersCases(cases, run);
});
