import { beforeAll, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import type { SettingsSnapshot, StitchPlan } from '../model/plan';
import type { DesignObject, Project } from '../model/project';
import type { CompileRoad } from './compile-driver';
import { type PlanCacheSlots, glInstanceKey, planForDesign, switchNeedsWait } from './plan-fetch';

const square = (id: string, x: number): DesignObject =>
  ({
    id,
    name: id,
    path: { subpaths: [{ closed: true, anchors: [[x, 0], [x + 5, 0], [x + 5, 5], [x, 5]].map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false })) }] },
    colorId: 'red',
    params: { mode: 'running', stitchLenMm: 2.5 },
    visible: true,
    locked: false,
  }) as unknown as DesignObject;

const design = (objects: DesignObject[], extra: Partial<Project> = {}) =>
  ({ designName: 'D', objects, palette: [], hoop: { name: 'h', widthMm: 100, heightMm: 100 }, image: null, ...extra }) as Project;
const SNAP = { maxSatinStitchMm: 8, runningDynamicStrength: 0 } as SettingsSnapshot;
const PLAN = { stitches: [] } as unknown as StitchPlan;

function fakeSlots(): PlanCacheSlots & { plans: Map<string, StitchPlan>; inst: Map<string, unknown> } {
  const plans = new Map<string, StitchPlan>();
  const inst = new Map<string, unknown>();
  const ids = new WeakMap<object, number>();
  let next = 0;
  const idOf = (o: object) => ids.get(o) ?? (ids.set(o, (next += 1)), next);
  return {
    plans,
    inst,
    cachedPlan: (tab, project) => plans.get(`${tab}|${idOf(project)}`),
    storePlan: (tab, project, plan) => (plans.set(`${tab}|${idOf(project)}`, plan), plan),
    readSlot: (_slot, tab, a, b, key) => inst.get(`${tab}|${idOf(a as object)}|${idOf(b as object)}|${key}`),
  };
}

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function fakeRoad() {
  return {
    designLoad: (objects: readonly DesignObject[], hidden: boolean) => core.designLoad(objects, hidden),
    compileOnPage: vi.fn<CompileRoad['compileOnPage']>(() => PLAN),
    submit: vi.fn<CompileRoad['submit']>(() => ({ promise: Promise.resolve(PLAN), release: () => {} })),
  };
}

describe('planForDesign', () => {
  it('compiles a light design on the page once, then answers from the cache', async () => {
    const slots = fakeSlots();
    const road = fakeRoad();
    const project = design([square('a', 0)]);
    await expect(planForDesign({ slots, road, snapshot: () => SNAP }, project, 't').promise).resolves.toBe(PLAN);
    await planForDesign({ slots, road, snapshot: () => SNAP }, project, 't').promise;
    expect(road.compileOnPage).toHaveBeenCalledTimes(1);
    expect(road.compileOnPage.mock.calls[0]![1]).toEqual({ tieStitches: true });
    expect(road.submit).not.toHaveBeenCalled();
  });

  it('sends a compensated or heavy design to the preview driver’s job and keeps what it answers', async () => {
    const slots = fakeSlots();
    const road = fakeRoad();
    const compensated = design([square('a', 0)], { positionCompensation: { enabled: true } } as Partial<Project>);
    const heavy = design(Array.from({ length: 12 }, (_, i) => square(`o${i}`, i * 6)));
    for (const project of [compensated, heavy]) {
      await planForDesign({ slots, road, snapshot: () => SNAP }, project, 't').promise;
      expect(slots.cachedPlan('t', project)).toBe(PLAN);
    }
    expect(road.submit.mock.calls.map((c) => [c[0], c[1]])).toEqual([
      ['canonical-plan', 't||0'],
      ['canonical-plan', 't||0'],
    ]);
    expect(road.compileOnPage).not.toHaveBeenCalled();
  });

  it('answers a failed page compile as a rejection', async () => {
    const road = fakeRoad();
    road.compileOnPage.mockImplementation(() => {
      throw new Error('fill.error.tooLarge');
    });
    await expect(planForDesign({ slots: fakeSlots(), road, snapshot: () => SNAP }, design([square('a', 0)]), 't').promise).rejects.toThrow('fill.error.tooLarge');
  });
});

describe('switchNeedsWait', () => {
  it('waits for complex designs unless the live stitch view has their instances', () => {
    const slots = fakeSlots();
    const simple = design([square('a', 0)]);
    const complex = design(Array.from({ length: 12 }, (_, i) => square(`o${i}`, i * 6)));
    const fetch = { slots, road: fakeRoad(), snapshot: () => SNAP };
    expect(switchNeedsWait(fetch, 't', simple, false)).toBe(false);
    expect(switchNeedsWait(fetch, 't', complex, false)).toBe(true);
    expect(switchNeedsWait(fetch, 't', complex, true)).toBe(true);
    slots.readSlot = (_slot, _tab, a, b, key) => (a === complex.objects && b === complex.palette && key === glInstanceKey(SNAP) ? {} : undefined);
    expect(switchNeedsWait(fetch, 't', complex, true)).toBe(false);
  });
});
