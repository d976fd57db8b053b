// The state of the grid dialog derived from the editor's answer: the count
// held to what the hoop holds, and whether the duplicate may run.
import type { GridLayout } from '../../engine/operations/arrangement';

export const GRID_DEFAULTS = { count: 6, spacingMm: 10 } as const;

export type GridQuery = (request: { readonly count: number; readonly spacingMm: number }) => {
  readonly items: number;
  readonly layout: GridLayout | null;
};

export interface GridForm {
  /** The unlocked selected objects. */
  readonly items: number;
  /** The count the dialog holds: lowered to the maximum when the hoop holds fewer. */
  readonly count: number;
  /** The pieces the hoop holds at most; 0 when not one fits. */
  readonly maximum: number;
  readonly layout: GridLayout | null;
  /** A grid needs objects and room for two pieces at least. */
  readonly canApply: boolean;
}

export function gridForm(query: GridQuery, count: number, spacingMm: number): GridForm {
  const { items, layout } = query({ count, spacingMm });
  const maximum = layout?.maxCount ?? 0;
  return {
    items,
    count: maximum >= 1 && count > maximum ? maximum : count,
    maximum,
    layout,
    canApply: items > 0 && layout !== null && layout.count >= 2,
  };
}
