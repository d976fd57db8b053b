// Searching and ordering catalogue threads. The colour facts (hue family,
// neutral or not, hue bucket, lightness) come from core; here they are only
// compared, with the page's collator for codes and names.

import type { HueFamily, ThreadOperations } from '../../engine/operations/threads';
import type { ModelOperations } from '../../engine/operations/model';
import type { PaletteEntry } from '../../model/palette';

type Core = Pick<ThreadOperations, 'threadColorFacts'>;

// Query words without diacritics in the five interface languages.
const COLOUR_WORDS: Readonly<Record<HueFamily, string>> = {
  red: 'red rot rouge rojo roja czerwony czerwona czerwone',
  orange: 'orange orangefarben naranja anaranjado pomaranczowy pomaranczowa',
  yellow: 'yellow gelb jaune amarillo amarilla zolty zolta',
  green: 'green grun gruen vert verte verde zielony zielona',
  cyan: 'cyan turkis tuerkis turquoise turquesa turkusowy',
  blue: 'blue blau bleu bleue azul niebieski niebieska',
  purple: 'purple violet violett lila pourpre morado violeta fioletowy',
  pink: 'pink rosa rose rosado rosada rozowy rozowa',
  brown: 'brown braun brun marron marronowy brazowy brazowa beige sand tan',
  white: 'white weiss blanc blanche blanco blanca bialy biala ivory elfenbein creme cream',
  gray: 'gray grey grau gris szary szara silber silver argent plata srebrny',
  black: 'black schwarz noir noire negro negra czarny czarna',
};

const FAMILY_OF_WORD: ReadonlyMap<string, HueFamily> = new Map(
  (Object.entries(COLOUR_WORDS) as [HueFamily, string][]).flatMap(([family, words]) => words.split(' ').map((w) => [w, family] as const)),
);

/** Lower case, "ß" as "ss" and "ł" as "l", combining marks removed. */
export function normaliseThreadText(text: string): string {
  return text.toLowerCase().replaceAll('ß', 'ss').replaceAll('ł', 'l').normalize('NFD').replace(/\p{M}/gu, '');
}

/** Every word of the query matches: a colour word by hue family, any other inside "code name". */
export function matchesThreadQuery(core: Core, entry: PaletteEntry, query: string): boolean {
  return filterThreads(core, [entry], query).length === 1;
}

/** The entries the query matches, in their order; the colour facts cross once for the list. */
export function filterThreads(core: Core, entries: readonly PaletteEntry[], query: string): PaletteEntry[] {
  const words = normaliseThreadText(query).split(/\s+/).filter(Boolean);
  if (words.length === 0) return [...entries];
  const facts = words.some((w) => FAMILY_OF_WORD.has(w)) ? core.threadColorFacts(entries.map((e) => e.hex)) : [];
  return entries.filter((entry, i) => {
    const text = normaliseThreadText(`${entry.thread?.code ?? ''} ${entry.name}`);
    return words.every((word) => {
      const wanted = FAMILY_OF_WORD.get(word);
      return wanted ? facts[i]?.family === wanted : text.includes(word);
    });
  });
}

export type ThreadSort = 'color' | 'number';

const collator = new Intl.Collator('en', { numeric: true, sensitivity: 'base' });

function byCodeNameId(a: PaletteEntry, b: PaletteEntry): number {
  return collator.compare(a.thread?.code ?? '', b.thread?.code ?? '') || collator.compare(a.name, b.name) || collator.compare(a.id, b.id);
}

/** A sorted copy: by colour (neutral colours first by lightness, then hue buckets), or by number. */
export function sortThreads(core: Core, entries: readonly PaletteEntry[], order: ThreadSort): PaletteEntry[] {
  if (order === 'number') return [...entries].sort(byCodeNameId);
  const facts = core.threadColorFacts(entries.map((e) => e.hex));
  const keyed = entries.map((entry, i) => ({ entry, facts: facts[i] ?? null }));
  keyed.sort((x, y) => {
    const a = x.facts, b = y.facts;
    if (a && b) {
      if (a.neutral !== b.neutral) return a.neutral ? -1 : 1;
      if (a.neutral) return a.lightness - b.lightness || byCodeNameId(x.entry, y.entry);
      return a.hueBucket - b.hueBucket || a.lightness - b.lightness || byCodeNameId(x.entry, y.entry);
    }
    return (a ? 0 : 1) - (b ? 0 : 1) || byCodeNameId(x.entry, y.entry);
  });
  return keyed.map((k) => k.entry);
}

/** Dark text on a light swatch, white on a dark one. */
export function swatchTextColor(core: Pick<ModelOperations, 'relativeLuminance'>, hex: string): '#111111' | '#ffffff' {
  return (core.relativeLuminance(hex) ?? 0) > 0.179 ? '#111111' : '#ffffff';
}
