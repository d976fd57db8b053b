// Reading "hemforge.settings.v1": stored values overlay the defaults, with
// the repairs that earlier versions of the program need. Loading never fails;
// whatever cannot be read gives the defaults.
import { type AppSettings, type Hoop, type IthDefaults, type MountSide, type PaletteEntry, SETTINGS_KEYS, defaultSettings } from './defaults';

export const SETTINGS_STORAGE_KEY = 'hemforge.settings.v1';
export const SATIN_MAX_FLAG = 'hemforge.migrate.satinMax8';
export const FILL_UNDERLAY_FLAG = 'hemforge.migrate.fillUnderlayZigzag';

type Stored = Record<string, unknown>;

function isRecord(value: unknown): value is Stored {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function overlay<T extends object>(defaults: T, stored: unknown): T {
  return isRecord(stored) ? { ...defaults, ...stored } : { ...defaults };
}

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

/** Writes the settings keys of `settings`; a storage failure leaves only the page's copy changed. */
export function persistSettings(settings: AppSettings): void {
  const record: Stored = {};
  for (const key of SETTINGS_KEYS) record[key] = settings[key];
  try {
    storage()?.setItem(SETTINGS_STORAGE_KEY, JSON.stringify(record));
  } catch {
    // Dropped silently: the settings stay changed for this page.
  }
}

function flagSet(name: string): boolean {
  return storage()?.getItem(name) != null;
}

function setFlag(name: string): void {
  try {
    storage()?.setItem(name, '1');
  } catch {
    // Without storage the migration simply runs again at the next start.
  }
}

export function isValidHoop(value: unknown): boolean {
  if (!isRecord(value)) return false;
  const { name, widthMm, heightMm } = value;
  return typeof name === 'string' && isPositive(widthMm) && isPositive(heightMm);
}

function isPositive(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0;
}

const MOUNT_SIDES: readonly string[] = ['left', 'right', 'both', 'inner', 'none'];

function readHoops(stored: unknown, defaults: Hoop[]): Hoop[] {
  if (!Array.isArray(stored)) return defaults;
  const hoops = stored.filter(isValidHoop).map((entry: Stored) => {
    const hoop: Hoop = { name: String(entry.name), widthMm: entry.widthMm as number, heightMm: entry.heightMm as number };
    if (MOUNT_SIDES.includes(entry.mountSide as string)) hoop.mountSide = entry.mountSide as MountSide;
    return hoop;
  });
  return hoops.length > 0 ? hoops : defaults;
}

const inRange = (value: unknown, min: number, max: number): value is number =>
  typeof value === 'number' && value >= min && value <= max;

export function readIth(stored: unknown, defaults: IthDefaults): IthDefaults {
  const record = isRecord(stored) ? stored : {};
  const frontSeamOffsetMm = inRange(record.frontSeamOffsetMm, 0, 5)
    ? record.frontSeamOffsetMm
    : inRange(record.backSeamInsetMm, 0, 5)
      ? record.backSeamInsetMm
      : defaults.frontSeamOffsetMm;
  // 6 mm was the allowance default before the front seam offset existed.
  const olderDefault = !('frontSeamOffsetMm' in record) && record.allowanceMm === 6;
  return {
    stitchLenMm: inRange(record.stitchLenMm, 1, 5) ? record.stitchLenMm : defaults.stitchLenMm,
    passes: record.passes === 1 || record.passes === 2 ? record.passes : defaults.passes,
    frontSeamOffsetMm,
    allowanceMm: olderDefault ? 5 : inRange(record.allowanceMm, 0, 100) ? record.allowanceMm : defaults.allowanceMm,
  };
}

export function clampSatinWidth(satin: Stored): Stored {
  const { autoDensity: _dropped, ...rest } = satin;
  const width = rest.widthMm;
  rest.widthMm = typeof width === 'number' && Number.isFinite(width) ? Math.min(8, Math.max(1, width)) : 1;
  return rest;
}

const OLD_BERNETTE_M = 'bernette M (130 × 180 mm)';

function renameOldHoop(hoop: Hoop): Hoop {
  if (hoop.name !== OLD_BERNETTE_M || hoop.widthMm !== 130 || hoop.heightMm !== 180) return hoop;
  return { ...hoop, name: 'bernette M (120 × 180 mm)', widthMm: 120 };
}

function merge(stored: Stored): AppSettings {
  const defaults = defaultSettings();
  const { turnStyle: _turnStyle, ...fill } = overlay(defaults.fill, stored.fill);
  const palette = Array.isArray(stored.defaultPalette) && stored.defaultPalette.length > 0
    ? (stored.defaultPalette as PaletteEntry[]).map((entry) => ({ ...entry, locked: true }))
    : defaults.defaultPalette;
  return {
    ...defaults,
    ...(stored as Partial<AppSettings>),
    checkDesktopUpdates: stored.checkDesktopUpdates !== false,
    holdContextMenu: stored.holdContextMenu === true,
    fill,
    satin: clampSatinWidth(overlay(defaults.satin, stored.satin)),
    quilt: overlay(defaults.quilt, stored.quilt),
    running: overlay(defaults.running, stored.running),
    applique: overlay(defaults.applique, stored.applique),
    badAngle: overlay(defaults.badAngle, stored.badAngle),
    ith: readIth(stored.ith, defaults.ith),
    hoops: readHoops(stored.hoops, defaults.hoops),
    defaultHoop: 'defaultHoop' in stored && stored.defaultHoop != null ? (stored.defaultHoop as Hoop) : defaults.defaultHoop,
    defaultPalette: palette,
  };
}

/** Runs the fill-underlay migration against nothing stored: only its flag is set. */
function markFillUnderlayMigrated(): void {
  if (!flagSet(FILL_UNDERLAY_FLAG)) setFlag(FILL_UNDERLAY_FLAG);
}

export function loadSettings(): AppSettings {
  try {
    const text = storage()?.getItem(SETTINGS_STORAGE_KEY);
    if (text == null) {
      markFillUnderlayMigrated();
      return defaultSettings();
    }
    const stored: unknown = JSON.parse(text);
    if (!isRecord(stored)) throw new Error('stored settings are not an object');
    let settings = merge(stored);
    let changed = isRecord(stored.fill) && 'turnStyle' in stored.fill;

    const hoops = settings.hoops.map(renameOldHoop);
    const defaultHoop = isRecord(settings.defaultHoop) ? renameOldHoop(settings.defaultHoop) : settings.defaultHoop;
    if (hoops.some((h, i) => h !== settings.hoops[i]) || defaultHoop !== settings.defaultHoop) {
      settings = { ...settings, hoops, defaultHoop };
      changed = true;
    }

    if (!flagSet(SATIN_MAX_FLAG)) {
      setFlag(SATIN_MAX_FLAG);
      if (stored.maxSatinStitchMm === 4) {
        settings = { ...settings, maxSatinStitchMm: 8 };
        changed = true;
      }
    }

    if (!flagSet(FILL_UNDERLAY_FLAG)) {
      if (isRecord(stored.fill) && stored.fill.underlay === 'centerZigzag') {
        settings = { ...settings, fill: { ...settings.fill, underlay: 'zigzag' } };
        changed = true;
      }
      setFlag(FILL_UNDERLAY_FLAG);
    }

    if (changed) persistSettings(settings);
    return settings;
  } catch {
    try {
      markFillUnderlayMigrated();
    } catch {
      // Storage that cannot be read cannot take the flag either.
    }
    return defaultSettings();
  }
}
