// What a row of the design's palette says and offers, and the palette a
// replacement or removal leaves.
import type { PaletteEntry } from '../../model/palette';

export type ColorAction = 'replace' | 'remove';

/** The row's label (code and name, the name, or the hex) and, for a thread, its maker and series. */
export function paletteRowLabel(entry: PaletteEntry): { label: string; thread: string | null } {
  const name = entry.name.trim();
  const code = entry.thread?.code.trim() ?? '';
  const label = code && name ? `${code} · ${name}` : code || name || entry.hex;
  const thread = entry.thread ? [entry.thread.manufacturer, entry.thread.series].filter((s) => s.trim()).join(' ') || null : null;
  return { label, thread };
}

/** A lone colour can neither go nor be swapped; only a used colour has objects to hand over. */
export function rowActions(paletteSize: number, used: boolean): { action: ColorAction; enabled: boolean }[] {
  return [
    { action: 'replace', enabled: used && paletteSize >= 2 },
    { action: 'remove', enabled: paletteSize >= 2 },
  ];
}

/**
 * The palette to apply: a removal leaves the colour out, a replacement
 * keeps the palette as it is and only hands the objects to the new colour.
 */
export function paletteAfter(palette: readonly PaletteEntry[], action: ColorAction, id: string): readonly PaletteEntry[] {
  return action === 'remove' ? palette.filter((p) => p.id !== id) : palette;
}
