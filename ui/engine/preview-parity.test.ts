import { beforeAll, describe } from 'vitest';
import type { SettingsSnapshot } from '../model/plan';
import type { Project } from '../model/project';
import { type Core, loadCoreFromBytes } from './core';
import type { PathDataOptions } from './operations/preview';
import { type CoreCase, itAnswersCases, readCaseTable } from './parity';
import { readCoreWasm } from './testing';

interface PreviewCase extends CoreCase {
  readonly fn: 'previewRuns' | 'previewRunsPathData';
}

// Core's native tests run the same table (core/wasm/preview_operations_test.cpp).
const cases = readCaseTable<PreviewCase>('preview_cases.json');

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function run(c: PreviewCase): unknown {
  if (c.fn === 'previewRuns') {
    const [project, index, snap] = c.args as [Project, number, SettingsSnapshot];
    const { key, runs } = core.previewRuns(project, index, snap);
    // Back to the flat x, y lists of the table.
    return { key, runs: runs.map((run) => run.flatMap((p) => [p.x, p.y])) };
  }
  const [project, index, options, snap] = c.args as [Project, number, PathDataOptions, SettingsSnapshot];
  return core.previewRunsPathData(project, index, options, snap);
}

describe('the WebAssembly core draws the preview cases as the native build does', () => {
  itAnswersCases(cases, run);
});
