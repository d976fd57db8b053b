// The edits of a stitch document's colour blocks and palette, as pure
// functions of the document: each answers the very list or document it was
// given when nothing changes, which is how the store knows not to take an
// undo step. Edits of the commands themselves are core's; what is left
// here is list bookkeeping.
import type { Core } from '../engine/core';
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import type { PaletteEntry } from '../model/palette';

export type EditEngine = Pick<
  Core,
  'colorIdentityKey' | 'mergePalette' | 'normalizeRecentColors' | 'joinStitchBlocks' | 'jumpPieces' | 'toggleTrimBefore' | 'sameColorRuns' | 'colorSortOrder' | 'applyBlockPalette'
>;

type Blocks = readonly StitchBlock[];

// Reworked commands are no longer what the block's object stitches to.
function plain(block: StitchBlock, stitches: StitchBlock['stitches']): StitchBlock {
  const { source: _source, ...rest } = block;
  return { ...rest, stitches };
}

function mapBlock(blocks: Blocks, id: string, change: (block: StitchBlock) => StitchBlock): Blocks {
  const at = blocks.findIndex((b) => b.id === id);
  if (at < 0) return blocks;
  const next = change(blocks[at]!);
  return next === blocks[at] ? blocks : blocks.map((b, i) => (i === at ? next : b));
}

export function renameBlock(blocks: Blocks, id: string, name: string): Blocks {
  const trimmed = name.trim();
  return mapBlock(blocks, id, (block) => {
    if ((block.name ?? '') === trimmed && (trimmed !== '' || block.name === undefined)) return block;
    const { name: _old, ...rest } = block;
    return trimmed === '' ? rest : { ...rest, name: trimmed };
  });
}

export function toggleHidden(blocks: Blocks, id: string): Blocks {
  return mapBlock(blocks, id, (block) => {
    const { hidden: _old, ...rest } = block;
    return block.hidden ? rest : { ...rest, hidden: true };
  });
}

export function sortByColor(engine: EditEngine, blocks: Blocks): Blocks {
  const order = engine.colorSortOrder(blocks.map((b) => b.color.hex));
  return order.every((k, i) => k === i) ? blocks : order.map((k) => blocks[k]!);
}

const sameEntry = (a: PaletteEntry, b: PaletteEntry) => JSON.stringify(a) === JSON.stringify(b);

/** A hex text keeps the block colour's id; a palette entry is copied. */
export function recolored(block: StitchBlock, colour: string | PaletteEntry): StitchBlock {
  const color: PaletteEntry = typeof colour === 'string' ? { id: block.color.id, hex: colour, name: colour } : { ...colour };
  return sameEntry(color, block.color) ? block : { ...block, color };
}

export function recolorSelected(blocks: Blocks, selected: readonly string[], colour: string | PaletteEntry): Blocks {
  const chosen = new Set(selected);
  let changed = false;
  const next = blocks.map((block) => {
    if (!chosen.has(block.id)) return block;
    const done = recolored(block, colour);
    changed ||= done !== block;
    return done;
  });
  return changed ? next : blocks;
}

export const setColor = (blocks: Blocks, id: string, hex: string): Blocks => mapBlock(blocks, id, (block) => recolored(block, hex));

export function reorder(blocks: Blocks, from: number, to: number): Blocks {
  if (!Number.isInteger(from) || from < 0 || from >= blocks.length) return blocks;
  const target = Math.max(0, Math.min(blocks.length - 1, Math.trunc(to)));
  if (target === from) return blocks;
  const rest = blocks.filter((_, i) => i !== from);
  return [...rest.slice(0, target), blocks[from]!, ...rest.slice(target)];
}

export function reorderMany(blocks: Blocks, ids: readonly string[], index: number): Blocks {
  const listed = new Set(ids);
  const moved = blocks.filter((b) => listed.has(b.id));
  if (moved.length === 0 || moved.length === blocks.length) return blocks;
  const before = blocks.slice(0, Math.max(0, index)).filter((b) => listed.has(b.id)).length;
  const rest = blocks.filter((b) => !listed.has(b.id));
  const at = Math.max(0, Math.min(rest.length, Math.trunc(index) - before));
  const next = [...rest.slice(0, at), ...moved, ...rest.slice(at)];
  return next.every((b, i) => b === blocks[i]) ? blocks : next;
}

/** How many neighbouring visible pairs of one colour mergeSameColor would join. */
export function sameColorPairs(engine: EditEngine, blocks: Blocks): number {
  return engine.sameColorRuns(blocks.map((b) => b.color), blocks.map((b) => b.hidden === true)).reduce((n, run) => n + run.count - 1, 0);
}

// The first block of each run takes the run's commands, keeping its id, colour, name and hidden flag.
function joinRuns(engine: EditEngine, blocks: Blocks, runs: readonly { first: number; count: number }[]): Blocks {
  if (runs.length === 0) return blocks;
  const out: StitchBlock[] = [];
  let k = 0;
  for (const run of runs) {
    out.push(...blocks.slice(k, run.first));
    const members = blocks.slice(run.first, run.first + run.count);
    out.push(plain(members[0]!, engine.joinStitchBlocks(members.map((b) => b.stitches))));
    k = run.first + run.count;
  }
  out.push(...blocks.slice(k));
  return out;
}

export function mergeSameColor(engine: EditEngine, blocks: Blocks): Blocks {
  return joinRuns(engine, blocks, engine.sameColorRuns(blocks.map((b) => b.color), blocks.map((b) => b.hidden === true)));
}

export function mergeUp(engine: EditEngine, blocks: Blocks, id: string): Blocks {
  const at = blocks.findIndex((b) => b.id === id);
  return at < 1 ? blocks : joinRuns(engine, blocks, [{ first: at - 1, count: 2 }]);
}

export function split(blocks: Blocks, id: string, at: number, newId: () => string): Blocks {
  const k = blocks.findIndex((b) => b.id === id);
  const block = blocks[k];
  if (!block || !Number.isInteger(at) || at <= 0 || at >= block.stitches.length) return blocks;
  const rest: StitchBlock = { id: newId(), color: block.color, stitches: block.stitches.slice(at) };
  return [...blocks.slice(0, k), plain(block, block.stitches.slice(0, at)), rest, ...blocks.slice(k + 1)];
}

export function splitJumps(engine: EditEngine, blocks: Blocks, id: string, newId: () => string): Blocks {
  const k = blocks.findIndex((b) => b.id === id);
  const block = blocks[k];
  if (!block) return blocks;
  const pieces = engine.jumpPieces(block.stitches);
  if (pieces.length < 2) return blocks;
  const parts = pieces.map(([begin, end], i) =>
    i === 0 ? plain(block, block.stitches.slice(begin, end)) : { id: newId(), color: block.color, stitches: block.stitches.slice(begin, end) },
  );
  return [...blocks.slice(0, k), ...parts, ...blocks.slice(k + 1)];
}

export function toggleTrim(engine: EditEngine, blocks: Blocks, id: string, at: number): Blocks {
  return mapBlock(blocks, id, (block) => {
    const toggled = engine.toggleTrimBefore(block.stitches, at);
    return toggled ? plain(block, toggled.stitches) : block;
  });
}

export const remove = (blocks: Blocks, id: string): Blocks => (blocks.some((b) => b.id === id) ? blocks.filter((b) => b.id !== id) : blocks);

export const rename = (doc: StitchDoc, name: string): StitchDoc => (doc.name === name ? doc : { ...doc, name });

export function addPaletteColor(engine: EditEngine, doc: StitchDoc, colour: string | PaletteEntry, newId: () => string): StitchDoc {
  const entry: PaletteEntry = typeof colour === 'string' ? { id: newId(), hex: colour, name: colour } : colour;
  const key = engine.colorIdentityKey(entry);
  if (doc.palette.some((p) => engine.colorIdentityKey(p) === key)) return doc;
  return { ...doc, palette: engine.mergePalette(doc.palette, [entry]) };
}

/** The entry of that id, or of that hex without a thread identity; kept while a block uses its colour. */
export function removePaletteColor(engine: EditEngine, doc: StitchDoc, idOrHex: string): StitchDoc {
  const hex = idOrHex.toLowerCase();
  const entry = doc.palette.find((p) => p.id === idOrHex) ?? doc.palette.find((p) => !p.thread && p.hex.toLowerCase() === hex);
  if (!entry) return doc;
  const key = engine.colorIdentityKey(entry);
  if (doc.blocks.some((b) => engine.colorIdentityKey(b.color) === key)) return doc;
  return { ...doc, palette: doc.palette.filter((p) => p !== entry) };
}

/** The document under a new palette; throws core's message when the palette or a replacement does not hold. */
export function applyThreadPalette(engine: EditEngine, doc: StitchDoc, palette: readonly unknown[], replacements: Readonly<Record<string, string>>): StitchDoc {
  const applied = engine.applyBlockPalette(doc.blocks.map((b) => b.color), doc.palette, palette, replacements);
  let changed = false;
  const blocks = doc.blocks.map((block, i) => {
    const color = applied.colors[i];
    if (!color) return block;
    changed = true;
    return { ...block, color };
  });
  if (!changed && JSON.stringify(applied.palette) === JSON.stringify(doc.palette)) return doc;
  return { ...doc, palette: applied.palette, blocks: changed ? blocks : doc.blocks };
}

/** The document whose palette holds every block colour: the lacking ones appended; the same document when none lacks. */
export function withPaletteOfBlocks(engine: Pick<EditEngine, 'colorIdentityKey' | 'mergePalette'>, doc: StitchDoc): StitchDoc {
  const known = new Set(doc.palette.map((p) => engine.colorIdentityKey(p)));
  const lacking: PaletteEntry[] = [];
  for (const { color } of doc.blocks) {
    const key = engine.colorIdentityKey(color);
    if (!known.has(key)) {
      known.add(key);
      lacking.push(color);
    }
  }
  return lacking.length === 0 ? doc : { ...doc, palette: engine.mergePalette(doc.palette, lacking) };
}

/**
 * The document as committed: its palette gains the block colours it lacks,
 * and when colours changed the recent colours lead with them.
 */
export function updatedDoc(engine: EditEngine, prev: StitchDoc, next: StitchDoc): StitchDoc {
  const doc = withPaletteOfBlocks(engine, next);
  const recent: string[] = [];
  const before = new Map(prev.blocks.map((b) => [b.id, b]));
  for (let k = doc.blocks.length - 1; k >= 0; k--) {
    const block = doc.blocks[k]!;
    const old = before.get(block.id);
    if (old && old.color.hex !== block.color.hex) recent.push(block.color.hex);
  }
  const oldKeys = new Set(prev.palette.map((p) => engine.colorIdentityKey(p)));
  for (const entry of doc.palette) if (!oldKeys.has(engine.colorIdentityKey(entry))) recent.push(entry.hex);
  if (recent.length === 0) return doc;
  return { ...doc, recentColors: engine.normalizeRecentColors([...recent, ...(prev.recentColors ?? [])]) };
}
