// What taking thread suggestions does to a design's palette: each chosen
// thread is reused when the palette already holds its identity, else added;
// every reference to the old colour then points at it. The old colours stay.

import type { Core } from '../../engine/core';
import type { PaletteEntry } from '../../model/palette';

export interface SuggestionChoice {
  readonly from: string;
  readonly to: PaletteEntry;
}

export interface PaletteChange {
  readonly palette: readonly PaletteEntry[];
  readonly replacements: Readonly<Record<string, string>>;
}

export function suggestionChange(core: Pick<Core, 'mergePalette' | 'colorIdentityKey'>, palette: readonly PaletteEntry[], choices: readonly SuggestionChoice[]): PaletteChange {
  const merged = core.mergePalette(palette, choices.map((c) => c.to));
  const idOf = new Map<string, string>();
  for (const entry of merged) {
    const key = core.colorIdentityKey(entry);
    if (!idOf.has(key)) idOf.set(key, entry.id);
  }
  const replacements: Record<string, string> = {};
  for (const { from, to } of choices) {
    const id = idOf.get(core.colorIdentityKey(to));
    if (id !== undefined && id !== from) replacements[from] = id;
  }
  return { palette: merged, replacements };
}

/** The palette colours the design uses, in palette order. */
export function usedPaletteColors(core: Pick<Core, 'usedColorIds'>, project: Parameters<Core['usedColorIds']>[0]): PaletteEntry[] {
  const used = new Set(core.usedColorIds(project));
  return project.palette.filter((p) => used.has(p.id));
}
