/**
 * The user's choice whether this device takes part in handoff, kept across
 * runs in web storage. Only a stored "true" counts as on, so handoff starts
 * off. The transport that follows the choice is not built yet; the choice is
 * kept so that it is there when it is.
 *
 *   const on = useHandoffSettings((s) => s.enabled);
 *   useHandoffSettings.getState().setEnabled(true);
 */
import { create } from 'zustand';

export const HANDOFF_ENABLED_KEY = 'tessaryn.handoffEnabled.v1';

function readEnabled(): boolean {
  try {
    return globalThis.localStorage?.getItem(HANDOFF_ENABLED_KEY) === 'true';
  } catch {
    return false;
  }
}

export interface HandoffSettingsState {
  enabled: boolean;
  setEnabled(enabled: boolean): void;
}

export const useHandoffSettings = create<HandoffSettingsState>()((set) => ({
  enabled: readEnabled(),
  setEnabled(enabled) {
    try {
      globalThis.localStorage?.setItem(HANDOFF_ENABLED_KEY, String(enabled));
    } catch {
      // The choice holds for this page; a failed write is the storage's, as for the settings.
    }
    set({ enabled });
  },
}));
