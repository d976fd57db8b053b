// A settings group back to its factory values. The re-hooping group also
// lives in the window's view, which the design canvas draws from, so both
// take the factory values in the same step.
import type { ViewStore } from '../../editor/view-store';
import { type ResetGroup, defaultSettings, settingsStore } from '../../model/settings/settings-store';

export function resetSettingsGroup(group: ResetGroup, view: ViewStore | null): void {
  settingsStore.getState().resetGroup(group);
  if (group !== 'multihoop' || !view) return;
  const factory = defaultSettings();
  view.getState().setMultiHoop({
    enabled: factory.multiHoopEnabled,
    hoopOverlapMm: factory.multiHoopOverlapMm,
    keepWhole: factory.multiHoopKeepWhole,
    stitchOverlapMm: factory.stitchOverlapMm,
  });
}

/** Switching re-hooping on or off is a setting and the window's view at once. */
export function setMultiHoopEnabled(enabled: boolean, view: ViewStore | null): void {
  settingsStore.getState().set('multiHoopEnabled', enabled);
  view?.getState().setMultiHoop({ enabled });
}
