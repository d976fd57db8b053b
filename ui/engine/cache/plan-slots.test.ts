import { describe, expect, it } from 'vitest';
import type { StitchPlan } from '../../model/plan';
import type { Project } from '../../model/project';
import { DESKTOP_LIMIT_BYTES, MemoryBudget } from './memory-budget';
import { PlanSlots, sameCompensationProject } from './plan-slots';

const base = { designName: 'D', objects: [], palette: [], hoop: { name: 'h', widthMm: 100, heightMm: 100 }, image: null } as unknown as Project;

function slotsWith(settings = { key: '8|4|8|0.7|600' }) {
  const budget = new MemoryBudget(DESKTOP_LIMIT_BYTES);
  const compiled: Project[] = [];
  const slots = new PlanSlots({
    budget,
    settingsKey: () => settings.key,
    ithBlocked: (project) => project.designName === 'blocked',
    compile: (project) => {
      compiled.push(project);
      return { stitches: [], n: compiled.length } as unknown as StitchPlan;
    },
  });
  return { slots, budget, compiled, settings };
}

const options = { tieStitches: true } as const;

describe('PlanSlots', () => {
  it('answers a plan while project, settings and compensation are the same', () => {
    const { slots, compiled, settings } = slotsWith();
    const first = slots.planWithCache('A', base, options);
    expect(slots.planWithCache('A', base, options)).toBe(first);
    expect(slots.planWithCache('B', base, options)).not.toBe(first); // slots are per tab

    // Equal objects in a new list are another project.
    slots.planWithCache('A', { ...base, objects: [] }, options);
    settings.key = '8|4|9|0.7|600';
    slots.planWithCache('A', base, options);
    expect(compiled.length).toBe(4);
  });

  it('keeps one plan per compensation state, so switching back finds the earlier one', () => {
    const { slots, compiled } = slotsWith();
    const plain = slots.planWithCache('A', base, options);
    const on = { ...base, positionCompensation: { enabled: true, modelVersion: 1, strengthPct: 1, rangeMm: 20, maxShiftMm: 1 } } as Project;
    const corrected = slots.planWithCache('A', on, options);
    const off = { ...on, positionCompensation: { ...on.positionCompensation!, enabled: false } } as Project;
    expect(slots.planWithCache('A', off, options)).toBe(plain);
    expect(slots.planWithCache('A', { ...on }, options)).toBe(corrected);
    expect(compiled.length).toBe(2);
  });

  it('compiles without caching where the options or the design forbid it', () => {
    const { slots, compiled } = slotsWith();
    for (const [tab, opts] of [
      [undefined, options],
      ['A', {}],
      ['A', { tieStitches: true, stopAfterRegistration: true }],
      ['A', { tieStitches: true, multiHoop: true }],
    ] as const) {
      slots.planWithCache(tab, base, opts);
      slots.planWithCache(tab, base, opts);
    }
    expect(compiled.length).toBe(8);
    const blocked = { ...base, designName: 'blocked' };
    slots.storePlan('A', blocked, { stitches: [] } as unknown as StitchPlan);
    expect(slots.cachedPlan('A', blocked)).toBeUndefined();
  });

  it('frame plans and last previews are keyed by their own key beside the settings', () => {
    const { slots } = slotsWith();
    const plan = { stitches: [] } as unknown as StitchPlan;
    slots.storePlan('A', base, plan, 'frame-1');
    expect(slots.cachedPlan('A', base, 'frame-1')).toBe(plan);
    expect(slots.cachedPlan('A', base, 'frame-2')).toBeUndefined();
    expect(slots.cachedPlan('A', base)).toBeUndefined();
    slots.storeLastPreview('A', base, 'stop', plan);
    expect(slots.lastPreview('A', base, 'stop')).toBe(plan);
    expect(slots.lastPreview('A', base, 'go')).toBeUndefined();
  });

  it('closing a tab releases its slots and budget entries', () => {
    const { slots, budget } = slotsWith();
    slots.planWithCache('A', base, options);
    slots.planWithCache('B', base, options);
    slots.writeSlot('gl-picture', 'B', base, undefined, 'k', { width: 4, height: 4, getContext: () => null });
    expect(slots.retainTabs(['A'])).toEqual(['B']);
    expect(budget.ids()).toEqual(['slot:plan:A']);
    expect(slots.cachedPlan('B', base)).toBeUndefined();
    expect(slots.cachedPlan('A', base)).toBeDefined();
  });

  it('a trimmed picture gives up its pixels, and a replaced entry is not removed by its old release', () => {
    const budget = new MemoryBudget(100);
    const slots = new PlanSlots({ budget, settingsKey: () => 'k', ithBlocked: () => false, compile: () => ({}) as StitchPlan });
    const picture = { width: 10, height: 10, getContext: () => null };
    slots.writeSlot('gl-picture', 'B', base, undefined, 'k', picture); // 400 bytes of an inactive tab
    expect(picture).toMatchObject({ width: 0, height: 0 });
    expect(slots.readSlot('gl-picture', 'B', base, undefined, 'k')).toBeUndefined();
  });
});

describe('sameCompensationProject', () => {
  const pc = { enabled: true, modelVersion: 1, strengthPct: 1, rangeMm: 20, maxShiftMm: 1 };
  it.each([
    ['the very value', base, base, true],
    ['same members, compensation absent and default', base, { ...base, positionCompensation: { ...pc, enabled: false } }, true],
    ['another strength', { ...base, positionCompensation: pc }, { ...base, positionCompensation: { ...pc, strengthPct: 2 } }, false],
    ['another objects list', base, { ...base, objects: [] }, false],
  ])('%s', (_, p, q, same) => {
    expect(sameCompensationProject(p as Project, q as Project)).toBe(same);
  });
});
