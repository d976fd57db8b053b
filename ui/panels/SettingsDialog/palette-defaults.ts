// The colours tab's edits of the default palette. Every list handed to the
// settings is a deep copy with each entry locked, so new designs start from
// protected colours and no design shares a record with the settings.
import type { PaletteEntry } from '../../model/settings/settings-store';

export function lockedPalette(entries: readonly PaletteEntry[]): PaletteEntry[] {
  return entries.map((entry) => ({ ...structuredClone(entry), locked: true }));
}

export function withEntry(entries: readonly PaletteEntry[], index: number, change: Partial<PaletteEntry>): PaletteEntry[] {
  return lockedPalette(entries.map((entry, i) => (i === index ? { ...entry, ...change } : entry)));
}

/** The palette without one colour; the last colour stays, since a design needs one. */
export function withoutEntry(entries: readonly PaletteEntry[], index: number): PaletteEntry[] | null {
  if (entries.length <= 1 || index < 0 || index >= entries.length) return null;
  return lockedPalette(entries.filter((_, i) => i !== index));
}

export function withNewEntry(entries: readonly PaletteEntry[], id: string, hex: string): PaletteEntry[] {
  return lockedPalette([...entries, { id, hex, name: hex }]);
}
