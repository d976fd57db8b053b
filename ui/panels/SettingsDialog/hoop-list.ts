// The hoops tab's edits of the hoop inventory: which row is the default,
// removing a hoop and adding one from a label and two sizes. Each answers
// the new records, so the tab writes them to the settings in one step.

import type { Hoop } from '../../model/settings/settings-store';

/** The size fields of a new hoop: whole millimetres, in steps of 5. */
export const NEW_HOOP_FIELDS = { min: 10, max: 1000, step: 5, widthMm: 130, heightMm: 180 } as const;

const sameHoop = (a: Hoop, b: Hoop) => a.name === b.name && a.widthMm === b.widthMm && a.heightMm === b.heightMm;

/** The row whose radio button is on: the first equal to the default hoop, or none. */
export function defaultHoopIndex(hoops: readonly Hoop[], defaultHoop: Hoop): number {
  return hoops.findIndex((hoop) => sameHoop(hoop, defaultHoop));
}

export interface Inventory {
  readonly hoops: Hoop[];
  readonly defaultHoop: Hoop;
}

/** The list without one hoop; the last hoop stays. Removing the default makes the first remaining hoop the default. */
export function removeHoop(hoops: readonly Hoop[], defaultHoop: Hoop, index: number): Inventory | null {
  if (hoops.length <= 1 || index < 0 || index >= hoops.length) return null;
  const wasDefault = defaultHoopIndex(hoops, defaultHoop) === index;
  const rest = hoops.filter((_, i) => i !== index);
  return { hoops: rest, defaultHoop: wasDefault ? structuredClone(rest[0]!) : defaultHoop };
}

/** The hoop a label and two sizes make, or null when a rounded size is not positive. */
export function newHoop(label: string, widthMm: number, heightMm: number): Hoop | null {
  const width = Math.round(widthMm);
  const height = Math.round(heightMm);
  if (!(width > 0) || !(height > 0)) return null;
  // Plain digits, as in the factory names: a stored name does not follow the interface language.
  const size = `${width} × ${height} mm`;
  const trimmed = label.trim();
  return { name: trimmed ? `${trimmed} (${size})` : size, widthMm: width, heightMm: height };
}
