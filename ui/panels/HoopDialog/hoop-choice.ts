// What the hoop dialog offers and what it hands the editor: the row that
// matches the design's hoop, and the hoop a custom size makes.
import { formatInteger, translate } from '../../messages/i18n';
import type { Hoop } from '../../model/project';

/** A row of the list by its index, or the custom size with its fields. */
export type HoopChoice = { readonly kind: 'listed'; readonly index: number } | { readonly kind: 'custom'; readonly widthMm: number; readonly heightMm: number };

export const CUSTOM_MIN_MM = 10;
export const CUSTOM_MAX_MM = 1000;

const sameHoop = (a: Hoop, b: Hoop) => a.name === b.name && a.widthMm === b.widthMm && a.heightMm === b.heightMm;

/** The first listed hoop equal to the design's in name and size; otherwise the custom row with the design's size. */
export function preselectedHoop(hoops: readonly Hoop[], current: Hoop): HoopChoice {
  const index = hoops.findIndex((hoop) => sameHoop(hoop, current));
  if (index >= 0) return { kind: 'listed', index };
  return { kind: 'custom', widthMm: customSide(current.widthMm), heightMm: customSide(current.heightMm) };
}

/** A side of the custom size: whole millimetres within the fields' range. */
export function customSide(mm: number): number {
  if (!Number.isFinite(mm)) return CUSTOM_MIN_MM;
  return Math.min(CUSTOM_MAX_MM, Math.max(CUSTOM_MIN_MM, Math.round(mm)));
}

/** The hoop the dialog applies; a listed hoop is copied, so the settings' record never enters a design. */
export function chosenHoop(hoops: readonly Hoop[], choice: HoopChoice): Hoop | null {
  if (choice.kind === 'listed') {
    const hoop = hoops[choice.index];
    return hoop ? structuredClone(hoop) : null;
  }
  const widthMm = customSide(choice.widthMm);
  const heightMm = customSide(choice.heightMm);
  const size = `${formatInteger(widthMm)} × ${formatInteger(heightMm)} mm`;
  return { name: `${translate('dlg.hoop.customName')} (${size})`, widthMm, heightMm };
}
