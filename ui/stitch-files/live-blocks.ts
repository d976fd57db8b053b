// Blocks of a stitch document that carry the design object they were
// stitched from. Their stitches come from the worker, so they arrive later;
// these functions plan the work on a document and apply its result to the
// document as it is when the result arrives.
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import { splitRedwork } from '../editor/edits/redwork';
import type { StitchCommand } from '../model/plan';
import type { PaletteEntry } from '../model/palette';
import type { DesignObject, Project } from '../model/project';
import type { StitchParams } from '../model/stitch-params';

/** A design object to be stitched into a new block, with the thread it is stitched in. */
export interface LiveItem {
  readonly object: DesignObject;
  readonly color: PaletteEntry;
}

export interface LiveEdit {
  readonly id: string;
  readonly patch: { readonly params?: StitchParams };
}

export type ColorIdentity = (entry: PaletteEntry) => string;

/** The document with the colours of `blocks` that its palette lacks added, each under its identity. */
export function withBlockColors(doc: StitchDoc, blocks: readonly StitchBlock[], identity: ColorIdentity): StitchDoc {
  const known = new Set(doc.palette.map(identity));
  const added: PaletteEntry[] = [];
  for (const { color } of blocks) {
    const key = identity(color);
    if (known.has(key)) continue;
    known.add(key);
    added.push({ ...color, id: key });
  }
  return added.length === 0 ? doc : { ...doc, palette: [...doc.palette, ...added] };
}

/** One block per item that stitched to something; each keeps its object. */
export function bakedBlocks(items: readonly LiveItem[], stitches: readonly StitchCommand[][], newId: () => string): StitchBlock[] {
  return items.flatMap((item, i) => {
    const sewn = stitches[i] ?? [];
    if (sewn.length === 0) return [];
    return [{ id: newId(), color: item.color, stitches: sewn, name: item.object.name, source: { object: item.object } }];
  });
}

export interface StaleChecks {
  /** The listed blocks must still stand in the same order. */
  readonly order?: boolean;
  /** The listed blocks must still have the same colour. */
  readonly colour?: boolean;
}

/**
 * Whether the blocks worked on changed between the two documents: gone,
 * restitched, re-sourced, hidden or shown, and as asked recoloured or
 * reordered.
 */
export function liveBlocksStale(started: StitchDoc, current: StitchDoc | undefined, ids: readonly string[], checks: StaleChecks = {}): boolean {
  if (!current) return true;
  const chosen = new Set(ids);
  const before = started.blocks.filter((b) => chosen.has(b.id));
  const now = current.blocks.filter((b) => chosen.has(b.id));
  if (before.length !== chosen.size || now.length !== chosen.size) return true;
  if (checks.order && before.some((b, i) => now[i]!.id !== b.id)) return true;
  const byId = new Map(now.map((b) => [b.id, b]));
  return before.some((b) => {
    const c = byId.get(b.id)!;
    const recoloured = !!checks.colour && c.color.hex.toLowerCase() !== b.color.hex.toLowerCase();
    return c.source !== b.source || c.stitches !== b.stitches || c.hidden !== b.hidden || recoloured;
  });
}

export interface LiveDissolvePlan {
  readonly ids: readonly string[];
  /** The lines each dissolved block becomes, by the block's id; the first keeps it. */
  readonly pieces: ReadonlyMap<string, DesignObject[]>;
}

/** What dissolving the listed live redwork blocks would do; null when a listed block is part of a symmetry or none is a redwork line. */
export function planLiveDissolve(doc: StitchDoc, ids: readonly string[], lineName: string, newId: () => string): LiveDissolvePlan | null {
  const chosen = new Set(ids);
  const listed = doc.blocks.filter((b) => chosen.has(b.id) && b.source);
  const split = splitRedwork(
    listed.map((b) => ({ ...b.source!.object, id: b.id })),
    listed.map((b) => b.id),
    lineName,
    newId,
  );
  return split && { ids: listed.map((b) => b.id), pieces: split.pieces };
}

/** The document with every dissolved block replaced, in place, by one block per line. */
export function applyLiveDissolve(doc: StitchDoc, plan: LiveDissolvePlan, stitches: readonly StitchCommand[][]): { doc: StitchDoc; selection: string[] } {
  const lines = [...plan.pieces.values()].flat();
  const selection: string[] = [];
  const blocks = doc.blocks.flatMap((block) => {
    const pieces = plan.pieces.get(block.id);
    if (!pieces) return [block];
    return pieces.map((object) => {
      selection.push(object.id);
      const sewn = stitches[lines.indexOf(object)] ?? [];
      return { ...block, id: object.id, name: object.name, source: { object }, stitches: sewn.length > 0 ? sewn : block.stitches };
    });
  });
  return { doc: { ...doc, blocks }, selection };
}

/**
 * The object with new parameters. A change of mode keeps the old mode's
 * parameters under that mode, and parameters kept for the new mode come back
 * in place of the given ones, so switching back and forth loses nothing.
 */
export function patchLiveObject(object: DesignObject, patch: LiveEdit['patch']): DesignObject {
  const given = patch.params ?? object.params;
  if (given.mode === object.params.mode) return given === object.params ? object : { ...object, params: given };
  const kept: Partial<Record<StitchParams['mode'], StitchParams>> = { ...object.paramsByMode, [object.params.mode]: object.params };
  const params = kept[given.mode] ?? given;
  delete kept[given.mode];
  const { paramsByMode: _old, ...rest } = object;
  return { ...rest, params, ...(Object.keys(kept).length > 0 ? { paramsByMode: kept } : {}) };
}

export interface LiveEditPlan {
  /** The edited blocks that carry an object, in document order. */
  readonly ids: readonly string[];
  readonly objects: readonly DesignObject[];
}

export function planLiveEdits(doc: StitchDoc, edits: readonly LiveEdit[]): LiveEditPlan | null {
  const patches = new Map(edits.map((edit) => [edit.id, edit.patch]));
  const listed = doc.blocks.filter((b) => b.source && patches.has(b.id));
  if (listed.length === 0) return null;
  return {
    ids: listed.map((b) => b.id),
    objects: listed.map((b) => ({ ...patchLiveObject(b.source!.object, patches.get(b.id)!), colorId: b.color.id })),
  };
}

/** The edited blocks with their new objects and stitches; a block that stitched to nothing stays as it was. */
export function applyLiveEdits(doc: StitchDoc, plan: LiveEditPlan, stitches: readonly StitchCommand[][]): StitchDoc {
  const at = new Map(plan.ids.map((id, i) => [id, i]));
  let changed = false;
  const blocks = doc.blocks.map((block) => {
    const i = at.get(block.id);
    const sewn = i === undefined ? [] : (stitches[i] ?? []);
    if (sewn.length === 0) return block;
    changed = true;
    return { ...block, stitches: sewn, source: { object: plan.objects[i!]! } };
  });
  return changed ? { ...doc, blocks } : doc;
}

/**
 * A design of the document's live blocks, each in its block's colour and
 * visibility; null when no block carries an object. The palette holds each
 * block colour once, under its identity.
 */
export function projectOfBlocks(doc: StitchDoc, blank: Project, identity: ColorIdentity): Project | null {
  const live = doc.blocks.filter((b) => b.source);
  if (live.length === 0) return null;
  const palette = new Map<string, PaletteEntry>();
  const objects = live.map((block): DesignObject => {
    const key = identity(block.color);
    if (!palette.has(key)) palette.set(key, { ...block.color, id: key });
    return { ...block.source!.object, id: block.id, colorId: key, visible: !block.hidden };
  });
  return { ...blank, designName: doc.name || 'Design', objects, palette: [...palette.values()] };
}
