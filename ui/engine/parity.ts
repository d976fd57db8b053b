// The case tables core's native tests and the WebAssembly build answer
// alike (core/tests/data/*_cases.json), and the checks every table shares.

import { readFileSync } from 'node:fs';
import { expect, it } from 'vitest';
import { CoreError } from './core';

/** One call of a facade operation with its answer or its error text. */
export interface CoreCase {
  readonly name: string;
  readonly fn: string;
  readonly args: readonly unknown[];
  readonly expect?: unknown;
  readonly error?: string;
  readonly tolerance?: number;
}

const DATA = new URL('../../core/tests/data/', import.meta.url);

export function readCaseTable<C extends CoreCase>(file: string): readonly C[] {
  return (JSON.parse(readFileSync(new URL(file, DATA), 'utf8')) as { readonly cases: readonly C[] }).cases;
}

/** What the call threw; fails the test when it threw nothing. */
export function thrownBy(call: () => unknown): unknown {
  try {
    call();
  } catch (error) {
    return error;
  }
  return expect.unreachable('the call did not fail');
}

/**
 * Both halves of a table inside the caller's describe: every answering case
 * checked by `check` (byte-equal JSON by default), every failing case failing
 * with its English text as a plain Error, never as the engine's own failure.
 */
export function itAnswersCases<C extends CoreCase>(
  cases: readonly C[],
  run: (c: C) => unknown,
  check: (answer: unknown, c: C) => void = (answer, c) =>
    // Key order, number texts and absent fields all count.
    expect(JSON.stringify(answer)).toBe(JSON.stringify(c.expect)),
): void {
  it.each(cases.filter((c) => c.error === undefined))('$fn: $name', (c) => check(run(c), c));
  it.each(cases.filter((c) => c.error !== undefined))('$fn fails: $name', (c) => {
    const caught = thrownBy(() => run(c));
    expect(caught).toBeInstanceOf(Error);
    expect(caught).not.toBeInstanceOf(CoreError);
    expect((caught as Error).message).toBe(c.error);
  });
}
