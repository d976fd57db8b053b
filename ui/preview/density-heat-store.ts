// Whether the canvas shows density heat (while the design check panel is
// open) and the problem ping: a flash at a design point that points at a
// check finding and clears itself after 1.8 s unless a newer one came.
import { createStore } from 'zustand/vanilla';
import type { Point } from '../model/path';

export const FLASH_MS = 1800;

export interface Flash extends Point {
  readonly id: number;
}

export interface DensityHeatState {
  readonly showHeat: boolean;
  readonly panelOpen: boolean;
  readonly flash: Flash | null;
  setShowHeat(on: boolean): void;
  /** Closing the panel also clears a pending flash. */
  setPanelOpen(open: boolean): void;
  flashAt(point: Point): void;
  clearFlash(): void;
}

export function createDensityHeatStore(timers: { set(f: () => void, ms: number): unknown } = { set: (f, ms) => setTimeout(f, ms) }) {
  let nextId = 0;
  return createStore<DensityHeatState>()((set, get) => ({
    showHeat: true,
    panelOpen: false,
    flash: null,
    setShowHeat: (showHeat) => set({ showHeat }),
    setPanelOpen: (panelOpen) => set(panelOpen ? { panelOpen } : { panelOpen, flash: null }),
    flashAt: (point) => {
      const flash = { x: point.x, y: point.y, id: ++nextId };
      set({ flash });
      timers.set(() => {
        if (get().flash?.id === flash.id) set({ flash: null });
      }, FLASH_MS);
    },
    clearFlash: () => set({ flash: null }),
  }));
}

export type DensityHeatStore = ReturnType<typeof createDensityHeatStore>;

/** Whether the outlines and shift arrows of position compensation are compared on the canvas. */
export function createPositionComparisonStore() {
  return createStore<{ readonly enabled: boolean; set(on: boolean): void }>()((set) => ({ enabled: false, set: (enabled) => set({ enabled }) }));
}

export type PositionComparisonStore = ReturnType<typeof createPositionComparisonStore>;
