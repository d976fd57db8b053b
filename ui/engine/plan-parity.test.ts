import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import type { OwnerRange, StitchPlan } from '../model/plan';
import type { Project } from '../model/project';
import { CalculationError, type Core, loadCoreFromBytes } from './core';
import { ownerRanges, unpackStitchPlan } from './operations/plan';
import { readCoreWasm } from './testing';

interface PlanCase {
  readonly name: string;
  readonly fn: 'compileProjectPlan';
  readonly args: readonly [Project, object, object];
  readonly expect?: { readonly plan: StitchPlan; readonly ownerRanges: readonly OwnerRange[] };
  readonly error?: string;
  readonly diagnostic?: object | null;
}

// Core's native tests run the same table (core/plan/plan_cases_test.cpp).
const table = JSON.parse(
  readFileSync(new URL('../../core/tests/data/plan_cases.json', import.meta.url), 'utf8'),
) as { readonly cases: readonly PlanCase[] };

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const succeeding = table.cases.filter((c) => c.error === undefined);
const failing = table.cases.filter((c) => c.error !== undefined);

describe('the WebAssembly core compiles the plan cases as the native build does', () => {
  it('has cases to compare', () => {
    expect(succeeding.length).toBeGreaterThan(5);
    expect(failing.length).toBeGreaterThan(0);
  });

  it.each(succeeding)('through the packed road: $name', (c) => {
    const plan = core.compileProjectPlan(...c.args);
    // Byte-equal JSON: key order, number texts and absent fields all count.
    expect(JSON.stringify(plan)).toBe(JSON.stringify(c.expect!.plan));
    expect(JSON.stringify(ownerRanges(plan))).toBe(JSON.stringify(c.expect!.ownerRanges));
  });

  it.each(succeeding)('as JSON records: $name', (c) => {
    const { plan, ownerRanges: ranges } = core.compileProjectPlanRecords(...c.args);
    expect(JSON.stringify(plan)).toBe(JSON.stringify(c.expect!.plan));
    expect(JSON.stringify(ranges)).toBe(JSON.stringify(c.expect!.ownerRanges));
  });

  it.each(failing)('fails: $name', (c) => {
    let caught: unknown;
    try {
      core.compileProjectPlan(...c.args);
    } catch (error) {
      caught = error;
    }
    expect((caught as Error).message).toBe(c.error);
    if (c.diagnostic) {
      expect(caught).toBeInstanceOf(CalculationError);
      expect(JSON.stringify((caught as CalculationError).diagnostic)).toBe(JSON.stringify(c.diagnostic));
    } else {
      expect(caught).not.toBeInstanceOf(CalculationError);
    }
  });
});

describe('packed plans', () => {
  it('carry the commands as typed arrays with the plan codes', () => {
    const c = succeeding.find((x) => x.expect!.plan.stats.colorChanges > 0)!;
    const packed = core.compileProjectPlanPacked(...c.args);
    expect(packed.xy).toBeInstanceOf(Float64Array);
    expect(packed.commands).toBeInstanceOf(Uint8Array);
    expect(packed.commands.length).toBe(c.expect!.plan.stitches.length);
    const changeAt = c.expect!.plan.stitches.findIndex((s) => s.cmd === 'colorChange');
    expect(packed.commands[changeAt]).toBe(3);
    expect(packed.commands[packed.commands.length - 1]).toBe(5);
    expect(unpackStitchPlan(packed)).toEqual(c.expect!.plan);
  });

  it('lose their owner ranges in a copy of the plan value', () => {
    const plan = core.compileProjectPlan(...succeeding[0]!.args);
    expect(ownerRanges(plan).length).toBeGreaterThan(0);
    expect(ownerRanges({ ...plan })).toEqual([]);
  });

  it('refuse arrays that do not match', () => {
    const packed = core.compileProjectPlanPacked(...succeeding[0]!.args);
    expect(() => unpackStitchPlan({ ...packed, xy: packed.xy.subarray(1) })).toThrow(/invalid packed plan/);
    const bad = new Uint8Array(packed.commands);
    bad[0] = 9;
    expect(() => unpackStitchPlan({ ...packed, commands: bad })).toThrow(/command code 9/);
  });

  it('use the settings key of the five machine values', () => {
    expect(
      core.settingsKey({
        maxSatinStitchMm: 8,
        runningDynamicStrength: 4,
        trimThresholdMm: 8,
        tieStitchMm: 0.7,
        machineSpeedSpm: 600,
      }),
    ).toBe('8|4|8|0.7|600');
  });
});
