// What the block list decides from a click or a drop, apart from drawing:
// the selection a row click gives and the reorder a dropped row asks for.
import type { StitchBlock } from '../../engine/operations/files';

export enum RowClick {
  /** The row alone. */
  Replace,
  /** Ctrl or Cmd: the row in or out. */
  Toggle,
  /** Shift: the rows from the last clicked one. */
  Range,
}

export function rowSelection(order: readonly string[], selected: readonly string[], id: string, anchor: string | null, click: RowClick): string[] {
  if (click === RowClick.Toggle) return selected.includes(id) ? selected.filter((s) => s !== id) : [...selected, id];
  if (click === RowClick.Range) {
    const from = anchor === null ? -1 : order.indexOf(anchor);
    // Without a clicked row to start from, Shift adds the row.
    if (from < 0) return selected.includes(id) ? [...selected] : [...selected, id];
    const to = order.indexOf(id);
    const range = order.slice(Math.min(from, to), Math.max(from, to) + 1);
    return [...selected.filter((s) => !range.includes(s)), ...range];
  }
  return [id];
}

export type Reorder = { readonly kind: 'many'; readonly ids: readonly string[]; readonly index: number } | { readonly kind: 'one'; readonly from: number; readonly to: number };

/** target: the insertion index among the rows before the move (0 … rows). */
export function dropReorder(order: readonly string[], selected: readonly string[], dragged: string, target: number): Reorder | null {
  const from = order.indexOf(dragged);
  if (from < 0) return null;
  if (selected.length > 1 && selected.includes(dragged)) return { kind: 'many', ids: order.filter((id) => selected.includes(id)), index: target };
  const to = target > from ? target - 1 : target;
  return to === from ? null : { kind: 'one', from, to };
}

/** Indices of the jumps that follow another command: where the split panel stops. */
export function jumpStarts(stitches: StitchBlock['stitches']): number[] {
  const out: number[] = [];
  for (let k = 0; k < stitches.length; k++) if (stitches[k]!.cmd === 'jump' && (k === 0 || stitches[k - 1]!.cmd !== 'jump')) out.push(k);
  return out;
}

/** How many stitch commands the row shows. */
export const stitchCount = (block: StitchBlock) => block.stitches.reduce((n, s) => (s.cmd === 'stitch' ? n + 1 : n), 0);
