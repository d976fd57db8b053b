/**
 * The program-wide settings store, loaded once when this module is evaluated
 * and persisted as a whole after every change.
 *
 *   const autoCheck = useSettings((s) => s.checkDesktopUpdates);
 *   settingsStore.getState().set('checkDesktopUpdates', false);
 *
 * Readers below hand out fresh copies, so a caller that changes what it got
 * cannot change the settings behind the store's back.
 */
import { create } from 'zustand';
import {
  type AppSettings,
  type Hoop,
  INVENTORY_KEYS,
  type IthDefaults,
  type ModeDefaults,
  type PaletteEntry,
  RESET_GROUPS,
  type ResetGroup,
  SETTINGS_KEYS,
  type SettingsKey,
  defaultSettings,
} from './defaults';
import { clampSatinWidth, loadSettings, persistSettings } from './load-settings';

export * from './defaults';
export { loadSettings } from './load-settings';

export interface SettingsOperations {
  set<K extends SettingsKey>(key: K, value: AppSettings[K]): void;
  patch<K extends SettingsKey>(key: K, partial: Partial<AppSettings[K]>): void;
  reset(): void;
  resetGroup(group: ResetGroup): void;
  resetInventory(): void;
}

export type SettingsState = AppSettings & SettingsOperations;

function pick(source: AppSettings, keys: readonly SettingsKey[]): Partial<AppSettings> {
  return Object.fromEntries(keys.map((key) => [key, source[key]])) as Partial<AppSettings>;
}

export const settingsStore = create<SettingsState>()((setState, getState) => {
  const change = (next: Partial<AppSettings>) => {
    setState(next);
    persistSettings(getState());
  };
  return {
    ...loadSettings(),
    set: (key, value) => change({ [key]: value } as Partial<AppSettings>),
    patch: (key, partial) => change({ [key]: { ...(getState()[key] as object), ...partial } } as Partial<AppSettings>),
    reset: () => {
      const keep: readonly SettingsKey[] = INVENTORY_KEYS;
      change(pick(defaultSettings(), SETTINGS_KEYS.filter((key) => !keep.includes(key))));
    },
    resetGroup: (group) => change(pick(defaultSettings(), RESET_GROUPS[group])),
    resetInventory: () => change(pick(defaultSettings(), INVENTORY_KEYS)),
  };
});

export const useSettings = settingsStore;

const current = (): AppSettings => settingsStore.getState();
const copy = <T>(value: T): T => structuredClone(value);

export const fillDefaults = (): ModeDefaults => copy(current().fill);
export const satinDefaults = (): ModeDefaults => clampSatinWidth(copy(current().satin));
export const quiltDefaults = (): ModeDefaults => copy(current().quilt);
export const runningDefaults = (): ModeDefaults => copy(current().running);
export const appliqueDefaults = (): ModeDefaults => copy(current().applique);
/** The in-the-hoop defaults of one kind: the kind's own defaults with the settings' values laid over. */
export const ithDefaultsFor = <T extends object>(kindDefaults: T): T & IthDefaults => ({ ...copy(kindDefaults), ...copy(current().ith) });
export const defaultHoop = (): Hoop => copy(current().defaultHoop);
export const defaultPalette = (): PaletteEntry[] => copy(current().defaultPalette);
export const trimThresholdMm = (): number => current().trimThresholdMm;
export const tieStitchMm = (): number => current().tieStitchMm;
export const maxSatinStitchMm = (): number => current().maxSatinStitchMm;
export const runningDynamicStrength = (): number => current().runningDynamicStrength;
export const machineSpeedSpm = (): number => current().machineSpeedSpm;

export function hoopMountSide(hoop: Hoop): string {
  return hoop.mountSide ?? 'left';
}

/** "bernette S (100 × 100 mm)" is shown as "100 × 100 mm (bernette S)". */
export function hoopDisplayName(name: string): string {
  const match = /^(.+) \(([^()]+)\)$/.exec(name);
  return match ? `${match[2]} (${match[1]})` : name;
}
