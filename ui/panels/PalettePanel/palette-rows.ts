// What a row of a palette says and offers, the palette a replacement or
// removal leaves, and the palette after new colours are added.
import type { ModelOperations } from '../../engine/operations/model';
import type { MessageKey } from '../../messages/message-keys';
import type { PaletteEntry } from '../../model/palette';

export type ColorAction = 'replace' | 'remove';

/** The design's own palette, or the default palette of new designs in the settings. */
export type PaletteContext = 'project' | 'defaults';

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
 * The palette to apply: a removal leaves the colour out, a replacement in a
 * design keeps the palette as it is and only hands the objects to the new
 * colour. A replaced default colour goes, since no design is touched.
 */
export function paletteAfter(palette: readonly PaletteEntry[], action: ColorAction, id: string, context: PaletteContext = 'project'): readonly PaletteEntry[] {
  return action === 'remove' || context === 'defaults' ? palette.filter((p) => p.id !== id) : palette;
}

/** Whether the change needs a replacement chosen first: only colours objects use have objects to hand over. */
export function asksForReplacement(action: ColorAction, used: boolean): boolean {
  return action === 'replace' || used;
}

export function replacementHelp(action: ColorAction, context: PaletteContext): MessageKey {
  if (action === 'remove') return 'threads.removalReplacementHelp';
  return context === 'defaults' ? 'threads.defaultReplacementHelp' : 'threads.replacementHelp';
}

type MergeCore = Pick<ModelOperations, 'mergePalette' | 'randomUuid'>;

/**
 * The palette with the additions whose colour is new appended, never locked;
 * null when none of them was new, so that nothing is applied. An addition
 * keeps its id (a catalogue thread's "catalog:…" id names its chart row)
 * unless the palette already holds that id; then it takes a fresh one.
 */
export function paletteWith(core: MergeCore, palette: readonly PaletteEntry[], additions: readonly PaletteEntry[]): PaletteEntry[] | null {
  const taken = new Set(palette.map((p) => p.id));
  const fresh = additions.map(({ locked: _locked, ...entry }) => (taken.has(entry.id) ? { ...entry, id: core.randomUuid() } : entry));
  const merged = core.mergePalette(palette, fresh);
  return merged.length === palette.length ? null : merged;
}
