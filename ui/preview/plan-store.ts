// The stitch plan of the active design tab as the preview, the film stage,
// the canvas and the status bar show it, with its compile state, the
// multi-hoop frames and each tab's preview view and chosen frame. One store
// per window; the compile driver writes it.
import { createStore } from 'zustand/vanilla';
import type { StitchPlan } from '../model/plan';
import type { Project } from '../model/project';
import type { MultiHoopFrame } from '../model/multi-hoop';
import { DEFAULT_PREVIEW_VIEW, type PreviewView } from './plan-segments';

export type PlanOption = 'showJumps' | 'showColorChanges' | 'showPoints' | 'showHeat';

export interface PlanFields {
  readonly plan: StitchPlan | null;
  readonly planTabId: string | null;
  /** The design `plan` was compiled from, so that a reader can tell a plan of an earlier edit. */
  readonly planProject: Project | null;
  readonly compiling: boolean;
  readonly error: boolean;
  readonly errorMessage: string | null;
  readonly frames: readonly MultiHoopFrame[];
  readonly frameError: string | null;
  readonly viewByTab: Readonly<Record<string, PreviewView>>;
  readonly frameIdxByTab: Readonly<Record<string, number>>;
  readonly showJumps: boolean;
  readonly showColorChanges: boolean;
  readonly showPoints: boolean;
  readonly showHeat: boolean;
  /** Nothing is compiled for the preview before a panel arms the store. */
  readonly armed: boolean;
}

export interface PlanActions {
  arm(): void;
  setFrameIdx(tab: string, index: number | ((current: number) => number)): void;
  setView(tab: string, view: PreviewView): void;
  setOption(key: PlanOption, on: boolean): void;
}

export type PlanState = PlanFields & PlanActions;

export const viewOf = (state: PlanFields, tab: string): PreviewView => state.viewByTab[tab] ?? DEFAULT_PREVIEW_VIEW;
export const frameIdxOf = (state: PlanFields, tab: string): number => state.frameIdxByTab[tab] ?? 0;

export function createPlanStore() {
  return createStore<PlanState>()((set, get) => ({
    plan: null,
    planTabId: null,
    planProject: null,
    compiling: true,
    error: false,
    errorMessage: null,
    frames: [],
    frameError: null,
    viewByTab: {},
    frameIdxByTab: {},
    showJumps: false,
    showColorChanges: false,
    showPoints: false,
    showHeat: false,
    armed: false,
    arm: () => {
      if (!get().armed) set({ armed: true });
    },
    setFrameIdx: (tab, index) => {
      const current = frameIdxOf(get(), tab);
      const next = typeof index === 'function' ? index(current) : index;
      set({ frameIdxByTab: { ...get().frameIdxByTab, [tab]: Math.max(0, Math.floor(next)) } });
    },
    setView: (tab, view) => set({ viewByTab: { ...get().viewByTab, [tab]: view } }),
    setOption: (key, on) => set({ [key]: on } as Pick<PlanFields, PlanOption>),
  }));
}

export type PlanStore = ReturnType<typeof createPlanStore>;
