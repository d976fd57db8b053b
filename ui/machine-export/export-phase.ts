// Whether an export is running, and in which phase. One export at a time:
// a second one asked for while the first runs is dropped, the export menus
// are greyed out and the progress notice shows the phase.
//
//   await withExportPhase(async () => {
//     const files = encode();                 // "preparing"
//     return runMachineExport(files, true);   // moves on to "writing"
//   });
import { createStore } from 'zustand/vanilla';

export type ExportPhase = 'preparing' | 'writing';

export interface ExportPhaseState {
  readonly phase: ExportPhase | null;
}

export const exportPhaseStore = createStore<ExportPhaseState>(() => ({ phase: null }));

const zeroDelay = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// A hidden page gets no animation frames; a timer still runs.
async function letThePagePaint(): Promise<void> {
  if (typeof document === 'undefined' || document.hidden || typeof requestAnimationFrame === 'undefined') {
    await zeroDelay();
    return;
  }
  await new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
  await zeroDelay();
}

/** Moves a running export on and waits until the notice can show it; nothing when none runs. */
export async function advanceExportPhase(phase: ExportPhase = 'preparing'): Promise<void> {
  if (exportPhaseStore.getState().phase === null) return;
  exportPhaseStore.setState({ phase });
  await letThePagePaint();
}

/** Runs the action as the one export; undefined, without running it, while another export runs. */
export async function withExportPhase<T>(action: () => Promise<T>): Promise<T | undefined> {
  if (exportPhaseStore.getState().phase !== null) return undefined;
  exportPhaseStore.setState({ phase: 'preparing' });
  try {
    await letThePagePaint();
    return await action();
  } finally {
    exportPhaseStore.setState({ phase: null });
  }
}
