// Per-tab plan-cache slots on the page: the plans and pictures a view needs
// again after a tab switch, one entry per slot name and tab, each accounted
// in the page's memory budget under "slot:<slot>:<tab>". An entry answers
// only while the values it was made from are the very same records and its
// key (the settings key, plus the caller's distinctions) is equal.
//
//   const plan = slots.planWithCache(tab, project, { tieStitches: true });

import type { CompileOptions, StitchPlan } from '../../model/plan';
import type { PositionCompensation, Project } from '../../model/project';
import { estimateBytes, type MemoryBudget } from './memory-budget';

export type SlotName =
  | 'plan'
  | 'corrected-plan'
  | 'frame-plan'
  | 'last-preview'
  | 'gl-inst'
  | 'gl-picture'
  | 'position-instances'
  | 'film-inst';

interface SlotEntry {
  readonly a: unknown;
  readonly b: unknown;
  readonly key: string;
  readonly value: unknown;
}

export interface PlanSlotEnvironment {
  readonly budget: MemoryBudget;
  /** The settings key of the settings as they are now. */
  settingsKey(): string;
  /** Whether the project may not use a cached plan: a refused in-the-hoop kind, or expansion issues. */
  ithBlocked(project: Project): boolean;
  compile(project: Project, options: CompileOptions): StitchPlan;
  /** Told the tabs whose entries went; the stitch-count registry prunes with it. */
  retainedTabs?(tabs: readonly string[]): void;
}

const COMPENSATION_DEFAULTS = { modelVersion: 1, strengthPct: 1, rangeMm: 20, maxShiftMm: 1 } as const;

function compensationOf(project: Project): PositionCompensation | undefined {
  return project.positionCompensation;
}

function sameCompensationSettings(p?: PositionCompensation, q?: PositionCompensation): boolean {
  const a = { ...COMPENSATION_DEFAULTS, enabled: false, ...p } as Record<string, unknown>;
  const b = { ...COMPENSATION_DEFAULTS, enabled: false, ...q } as Record<string, unknown>;
  return (['modelVersion', 'strengthPct', 'rangeMm', 'maxShiftMm'] as const).every((k) => a[k] === b[k]);
}

/** The same value, or the same top-level members (compensation apart) with equal compensation settings. */
export function sameCompensationProject(p: Project, q: Project): boolean {
  if (p === q) return true;
  const pk = Object.keys(p).filter((k) => k !== 'positionCompensation');
  const qk = Object.keys(q).filter((k) => k !== 'positionCompensation');
  if (pk.length !== qk.length) return false;
  const fields = (x: Project) => x as unknown as Record<string, unknown>;
  if (!pk.every((k) => Object.hasOwn(q, k) && fields(p)[k] === fields(q)[k])) return false;
  return sameCompensationSettings(compensationOf(p), compensationOf(q));
}

export function planSlotOf(project: Project): SlotName {
  return compensationOf(project)?.enabled ? 'corrected-plan' : 'plan';
}

export class PlanSlots {
  private readonly slots = new Map<SlotName, Map<string, SlotEntry>>();

  constructor(private readonly env: PlanSlotEnvironment) {}

  readSlot(slot: SlotName, tab: string | undefined, a: unknown, b: unknown, key: string): unknown {
    if (!tab) return undefined;
    const entry = this.slots.get(slot)?.get(tab);
    if (!entry || entry.a !== a || entry.b !== b || entry.key !== key) return undefined;
    this.env.budget.touch(budgetId(slot, tab));
    return entry.value;
  }

  writeSlot<T>(slot: SlotName, tab: string | undefined, a: unknown, b: unknown, key: string, value: T): T {
    if (!tab) return value;
    let entries = this.slots.get(slot);
    if (!entries) this.slots.set(slot, (entries = new Map()));
    const entry: SlotEntry = { a, b, key, value };
    entries.set(tab, entry);
    this.env.budget.remember(budgetId(slot, tab), tab, estimateBytes(value), () => {
      if (entries.get(tab) !== entry) return;
      entries.delete(tab);
      if (slot === 'gl-picture') clearCanvas(value);
    });
    return value;
  }

  readOrCompute<T>(slot: SlotName, tab: string | undefined, a: unknown, b: unknown, key: string, compute: () => T): T {
    const cached = this.readSlot(slot, tab, a, b, key);
    return cached !== undefined ? (cached as T) : this.writeSlot(slot, tab, a, b, key, compute());
  }

  /** Keeps the listed tabs; everything of the others goes. Answers the tabs removed. */
  retainTabs(tabs: readonly string[]): string[] {
    const kept = new Set(tabs);
    const removed = new Set<string>();
    for (const entries of this.slots.values()) {
      for (const tab of entries.keys()) if (!kept.has(tab)) removed.add(tab);
    }
    this.env.retainedTabs?.(tabs);
    this.env.budget.retain(tabs);
    // Entries the budget did not hold (already trimmed) go as well.
    for (const [slot, entries] of this.slots) {
      for (const tab of removed) {
        if (entries.delete(tab)) this.env.budget.forget(budgetId(slot, tab));
      }
    }
    return [...removed];
  }

  cachedPlan(tab: string | undefined, project: Project, frameKey?: string): StitchPlan | undefined {
    if (!tab || this.env.ithBlocked(project)) return undefined;
    const key = this.env.settingsKey();
    if (frameKey !== undefined) return this.readSlot('frame-plan', tab, project, undefined, `${key}|${frameKey}`) as StitchPlan | undefined;
    const slot = planSlotOf(project);
    const entry = this.slots.get(slot)?.get(tab);
    if (!entry || entry.key !== key || !sameCompensationProject(entry.a as Project, project)) return undefined;
    this.env.budget.touch(budgetId(slot, tab));
    return entry.value as StitchPlan;
  }

  storePlan(tab: string | undefined, project: Project, plan: StitchPlan, frameKey?: string): StitchPlan {
    const key = this.env.settingsKey();
    if (frameKey !== undefined) return this.writeSlot('frame-plan', tab, project, undefined, `${key}|${frameKey}`, plan);
    return this.writeSlot(planSlotOf(project), tab, project, undefined, key, plan);
  }

  lastPreview(tab: string | undefined, project: Project, key: string): StitchPlan | undefined {
    if (this.env.ithBlocked(project)) return undefined;
    return this.readSlot('last-preview', tab, project, undefined, `${this.env.settingsKey()}|${key}`) as StitchPlan | undefined;
  }

  storeLastPreview(tab: string | undefined, project: Project, key: string, plan: StitchPlan): StitchPlan {
    return this.writeSlot('last-preview', tab, project, undefined, `${this.env.settingsKey()}|${key}`, plan);
  }

  planWithCache(tab: string | undefined, project: Project, options: CompileOptions): StitchPlan {
    if (!tab || options.tieStitches !== true || options.stopAfterRegistration || options.multiHoop) {
      return this.env.compile(project, options);
    }
    return this.cachedPlan(tab, project) ?? this.storePlan(tab, project, this.env.compile(project, options));
  }
}

function budgetId(slot: SlotName, tab: string): string {
  return `slot:${slot}:${tab}`;
}

function clearCanvas(value: unknown): void {
  const canvas = value as { width?: unknown; height?: unknown };
  if (typeof canvas?.width === 'number' && typeof canvas.height === 'number') {
    canvas.width = 0;
    canvas.height = 0;
  }
}
