import { beforeAll, describe, expect, it, vi } from 'vitest';
import { createStore } from 'zustand/vanilla';
import { keepCalculationReachable, pauseCalculation, resumeCalculation } from './calc-pause';
import { createViewStore } from './view-store';

const viewStore = () => createViewStore(() => ({ enabled: false, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: true, offsetMm: { x: 0, y: 0 } }));

// Turning live calculation off cancels the stitch jobs through a lazily
// imported client; loaded here first, that import settles before the test
// file's environment is torn down.
beforeAll(async () => {
  await import('../engine/stitch-worker-client');
});

describe('the calculation pause', () => {
  it('cancels every stitch job when pausing and turns live calculation off, then on again', () => {
    const view = viewStore();
    const jobs = { cancelAllStitchJobs: vi.fn() };
    pauseCalculation(view, jobs);
    expect(jobs.cancelAllStitchJobs).toHaveBeenCalledOnce();
    expect(view.getState().liveCalc).toBe(false);
    resumeCalculation(view);
    expect(view.getState().liveCalc).toBe(true);
  });

  it('never stays paused while its switch is hidden', () => {
    const view = viewStore();
    const settings = createStore(() => ({ showCalcPause: true }));
    const stop = keepCalculationReachable(settings, view);
    pauseCalculation(view, { cancelAllStitchJobs: () => {} });
    expect(view.getState().liveCalc).toBe(false);
    settings.setState({ showCalcPause: false });
    expect(view.getState().liveCalc).toBe(true);
    // Hidden already: a pause does not hold.
    view.getState().setLiveCalc(false);
    expect(view.getState().liveCalc).toBe(true);
    stop();
    view.getState().setLiveCalc(false);
    expect(view.getState().liveCalc).toBe(false);
  });
});
