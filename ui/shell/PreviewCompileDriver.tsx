import { useEffect } from 'react';
import { currentSnapshot } from '../engine/stitch-job-requests';
import { settingsStore } from '../model/settings/settings-store';
import { useShellContext } from '../window/shell-context';
import { startCompileDriver } from '../preview/compile-driver';
import { frameProject, multiHoopFrames } from '../preview/multi-hoop-frames';
import { workerCompileRoad } from '../preview/worker-roads';
import { pagePlanSlots, slotsPlanCache } from '../preview/page-plan-slots';

/**
 * The window's preview compile driver: keeps the plan store's plan of the
 * active design tab current while the editor is shown, compiling heavy
 * designs in the stitch worker, and reports its failures under "preview"
 * for the canvas's failure panel. Draws nothing.
 */
export function PreviewCompileDriver() {
  const { core, editor, view, plans, failures } = useShellContext();
  useEffect(
    () =>
      startCompileDriver({
        editor,
        view,
        plans,
        road: workerCompileRoad(core),
        cache: slotsPlanCache(pagePlanSlots(core)),
        snapshot: currentSnapshot,
        frames: multiHoopFrames(core),
        frameProject: frameProject(core),
        reportFailure: (tab, error) => failures.getState().reportCalcFailure('preview', tab, error !== null, error ?? undefined),
        settings: settingsStore,
        retries: { count: () => failures.getState().retryCount, subscribe: failures.subscribe },
      }),
    [core, editor, view, plans, failures],
  );
  return null;
}
