import { useEffect } from 'react';
import { currentSnapshot } from '../engine/stitch-job-requests';
import { settingsStore } from '../model/settings/settings-store';
import { pageCheckRoad } from '../preview/check-road';
import { checksOfTab, startDesignChecks } from '../preview/design-checks';
import { useShellContext } from '../window/shell-context';

/**
 * The window's design checks: keeps the findings of the active design tab
 * current whether or not the check panel is shown, and hands their count to
 * the rail's check button. Draws nothing.
 */
export function DesignCheckDriver() {
  const { core, editor, view, failures, checks, shell } = useShellContext();
  useEffect(() => {
    const stop = startDesignChecks({
      editor,
      view,
      failures,
      checks,
      road: pageCheckRoad(core),
      settings: { badAngle: () => settingsStore.getState().badAngle, snapshot: currentSnapshot, subscribe: settingsStore.subscribe },
    });
    const mirror = () => {
      const count = checksOfTab(checks.getState(), editor.getState().activeTabId)?.length ?? null;
      if (shell.getState().checkFindings !== count) shell.getState().setCheckFindings(count);
    };
    mirror();
    const unsubscribe = [checks.subscribe(mirror), editor.subscribe(mirror)];
    return () => {
      stop();
      for (const end of unsubscribe) end();
    };
  }, [core, editor, view, failures, checks, shell]);
  return null;
}
