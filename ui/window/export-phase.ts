// Whether the window's one export is running, and in which phase. The
// window makes one for the Export menu, the progress notice and the export
// roads; the roads move it on (machine-export/export-phase.ts).
import { type StoreApi, createStore } from 'zustand/vanilla';

export type ExportPhase = 'preparing' | 'writing';

export interface ExportPhaseState {
  readonly phase: ExportPhase | null;
}

export type ExportPhaseStore = StoreApi<ExportPhaseState>;

export function createExportPhaseStore(): ExportPhaseStore {
  return createStore<ExportPhaseState>(() => ({ phase: null }));
}
