// Pausing the automatic stitch calculation: every job of the stitch worker
// is cancelled and live calculation goes off; resuming turns it on again.
// While the toolbar's pause switch is hidden by the settings, calculation
// is never left paused.
//
//   const stop = keepCalculationReachable(settingsStore, viewStore);
//   pauseCalculation(viewStore, stitchJobs);
import type { StoreApi } from 'zustand';
import type { ViewStore } from './view-store';

/** What the pause needs of the stitch worker's job client. */
export interface StitchJobClient {
  /** Empties the queue, ends a running job's worker and rejects every job as cancelled. */
  cancelAllStitchJobs(): void;
}

export function pauseCalculation(view: ViewStore, jobs: StitchJobClient): void {
  jobs.cancelAllStitchJobs();
  view.getState().setLiveCalc(false);
}

export function resumeCalculation(view: ViewStore): void {
  view.getState().setLiveCalc(true);
}

/**
 * Switches live calculation back on whenever the pause switch is hidden
 * while calculation is paused (now and on every later change of either);
 * answers the function that stops watching.
 */
export function keepCalculationReachable(settings: StoreApi<{ readonly showCalcPause: boolean }>, view: ViewStore): () => void {
  const check = () => {
    if (!settings.getState().showCalcPause && !view.getState().liveCalc) view.getState().setLiveCalc(true);
  };
  check();
  const stopSettings = settings.subscribe(check);
  const stopView = view.subscribe(check);
  return () => {
    stopSettings();
    stopView();
  };
}
