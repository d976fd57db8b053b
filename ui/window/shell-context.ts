// What the window's parts share, handed down from the shell so that a test
// can mount any part over stores of its own: the actions' context (the
// editor's stores, core, the dialog and toast slots), the shell's store and
// the plan store.
import { createContext, useContext } from 'react';
import type { StoreApi } from 'zustand';
import type { ArrangementStrips } from '../editor/strips/arrangement-strips';
import type { ActionContext } from './action-context';
import type { PlanStore } from '../preview/plan-store';
import type { CalcFailureStore } from '../preview/calc-failures';
import type { DesignCheckStore } from '../preview/design-checks';
import type { ColourPickStore } from '../controls/colour-picker/colour-pick';
import type { DensityHeatStore, PositionComparisonStore } from '../preview/density-heat-store';
import type { ShellStore } from './shell-store';
import type { ExportPhaseStore } from './export-phase';
import type { JefStopGate } from './export-questions';

/** An arrangement session over the canvas, as the sidebar sees it. */
export type SessionStore = StoreApi<{ readonly active: boolean; close(): void }>;

export interface ShellContext extends ActionContext {
  readonly shell: ShellStore;
  /** The linear-arrangement and spread sessions, where the window runs them. */
  readonly sessions?: ArrangementStrips;
  /** The stitch plan of the active design tab, as the compile driver keeps it. */
  readonly plans: PlanStore;
  /** The design checks' findings of the active tab, shared by the check panel and the sidebar rail. */
  readonly checks: DesignCheckStore;
  /** The heat switch and problem ping, shared by the check panel and the canvas. */
  readonly heat: DensityHeatStore;
  /** The comparison switch, set in the compensation section and read by the canvas. */
  readonly comparison: PositionComparisonStore;
  /** The colour picker's pipette request, answered by a press on the canvas. */
  readonly colourPick: ColourPickStore;
  /** The calculation failures, shared by the preview driver, the canvas and the panels. */
  readonly failures: CalcFailureStore;
  /** The running export: the Export menu greys out and the progress notice shows its phase. */
  readonly exportPhase: ExportPhaseStore;
  /** The notice before machine stops go into a JEF file, which both export roads ask. */
  readonly jefNotice: JefStopGate;
}

export const ShellContextValue = createContext<ShellContext | null>(null);

export function useShellContext(): ShellContext {
  const value = useContext(ShellContextValue);
  if (!value) throw new Error('a part of the editor window was drawn outside the window shell');
  return value;
}
