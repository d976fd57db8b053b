import { beforeAll, describe, expect } from 'vitest';
import { type Core, loadCoreFromBytes } from './core';
import type { SatinOperationName } from './operations/satin';
import { type CoreCase, itAnswersCases, readCaseTable } from './parity';
import { readCoreWasm } from './testing';

interface SatinCase extends CoreCase {
  readonly fn: SatinOperationName;
}

// Core's native tests run the same table (core/wasm/satin_operations_test.cpp),
// which also checks what each answer means.
const cases = readCaseTable<SatinCase>('satin_cases.json');

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

// The answer in the table's form: typed arrays as plain number lists, and
// the runs of a satin under "runs" as core answers them.
function plain(value: unknown): unknown {
  if (value instanceof Float64Array) return Array.from(value);
  if (Array.isArray(value)) return value.map(plain);
  if (value !== null && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, plain(item)]));
  }
  return value;
}

function run(c: SatinCase): unknown {
  const operation = core[c.fn] as (...args: readonly unknown[]) => unknown;
  const answer = plain(operation(...c.args));
  return c.fn === 'satinPath' || c.fn === 'satinSplitLong' ? { runs: answer } : answer;
}

describe('the WebAssembly core answers the satin cases as the native build does', () => {
  itAnswersCases(cases, run, (answer, c) => expect(JSON.stringify(answer)).toBe(JSON.stringify(c.expect)));
});
