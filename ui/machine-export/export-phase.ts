// The window's export phase as the export roads move it. One export at a
// time: a second one asked for while the first runs is dropped, the export
// menus are greyed out and the progress notice shows the phase.
//
//   await withExportPhase(phase, async () => {
//     const files = encode();                                 // "preparing"
//     return runMachineExport(files, 'folder', phase);        // moves on to "writing"
//   });
import type { ExportPhase, ExportPhaseStore } from '../window/export-phase';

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
export async function advanceExportPhase(store: ExportPhaseStore, phase: ExportPhase = 'preparing'): Promise<void> {
  if (store.getState().phase === null) return;
  store.setState({ phase });
  await letThePagePaint();
}

/** Runs the action as the one export; undefined, without running it, while another export runs. */
export async function withExportPhase<T>(store: ExportPhaseStore, action: () => Promise<T>): Promise<T | undefined> {
  if (store.getState().phase !== null) return undefined;
  store.setState({ phase: 'preparing' });
  try {
    await letThePagePaint();
    return await action();
  } finally {
    store.setState({ phase: null });
  }
}
