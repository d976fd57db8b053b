// Plain blocks of a stitch document turned back into live shapes: each block
// is cut at its jumps and core recognises a running line or a fill in each
// piece; a recognised piece becomes a live block that carries its object,
// the others stay plain pieces. A keep-density resize does the same with the
// objects scaled first, so a resized fill keeps its own row spacing.
//
//   const doc2 = convertBlocksToLive(core, doc, ids, snap, newId);
//   const pieces = keepDensityPieces(core, doc, ids, scale, snap, newId);
import type { Core } from '../engine/core';
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import type { SettingsSnapshot } from '../model/plan';

export type RecognitionEngine = Pick<Core, 'jumpPieces' | 'recogniseStitchPiece' | 'transformStitches'>;

interface Scale {
  readonly fx: number;
  readonly fy: number;
  readonly center: { readonly x: number; readonly y: number };
}

interface Pieces {
  readonly blocks: StitchBlock[];
  readonly recognised: number;
}

// The block's pieces, the first under the block's id; each recognised piece live.
function recognisedPieces(
  engine: RecognitionEngine,
  block: StitchBlock,
  snap: SettingsSnapshot,
  newId: () => string,
  scale?: Scale,
): Pieces {
  const owner = { colorId: block.color.id, name: block.name ?? '' };
  const at = scale && { fx: scale.fx, fy: scale.fy, cx: scale.center.x, cy: scale.center.y };
  let recognised = 0;
  const blocks = engine.jumpPieces(block.stitches).map(([begin, end], i): StitchBlock => {
    const { source: _plain, ...rest } = block;
    const id = i === 0 ? block.id : newId();
    const stitches = block.stitches.slice(begin, end);
    const shape = engine.recogniseStitchPiece(stitches, owner, snap, at);
    if (!shape) {
      const kept = scale ? engine.transformStitches(stitches, { kind: 'scale', fx: scale.fx, fy: scale.fy, center: scale.center }) : stitches;
      return { ...rest, id, stitches: kept };
    }
    recognised += 1;
    return { ...rest, id, name: shape.object.name, stitches: shape.stitches, source: { object: shape.object } };
  });
  return { blocks, recognised };
}

/**
 * The document with every listed plain block (every plain block when none
 * is listed) replaced by its pieces, live where recognised; the very same
 * document when no block was cut and nothing was recognised.
 */
export function convertBlocksToLive(
  engine: RecognitionEngine,
  doc: StitchDoc,
  ids: readonly string[],
  snap: SettingsSnapshot,
  newId: () => string,
): StitchDoc {
  const listed = new Set(ids);
  let changed = false;
  const blocks = doc.blocks.flatMap((block) => {
    if (block.source || (listed.size > 0 && !listed.has(block.id))) return [block];
    const pieces = recognisedPieces(engine, block, snap, newId);
    if (pieces.recognised === 0 && pieces.blocks.length < 2) return [block];
    changed = true;
    return pieces.blocks;
  });
  return changed ? { ...doc, blocks } : doc;
}

/**
 * The listed plain blocks resized with their recognised pieces stitched
 * again at the new size (their other pieces scaled and resampled), by block
 * id; a block in which nothing was recognised is left out, to be scaled whole.
 */
export function keepDensityPieces(
  engine: RecognitionEngine,
  doc: StitchDoc,
  ids: readonly string[],
  scale: Scale,
  snap: SettingsSnapshot,
  newId: () => string,
): Map<string, StitchBlock[]> {
  const listed = new Set(ids);
  const out = new Map<string, StitchBlock[]>();
  for (const block of doc.blocks) {
    if (block.source || !listed.has(block.id) || block.stitches.length === 0) continue;
    const pieces = recognisedPieces(engine, block, snap, newId, scale);
    if (pieces.recognised > 0) out.set(block.id, pieces.blocks);
  }
  return out;
}

/** The document with each block that has pieces replaced, in place, by them. */
export function withPieces(doc: StitchDoc, pieces: ReadonlyMap<string, StitchBlock[]>): StitchDoc {
  if (pieces.size === 0) return doc;
  return { ...doc, blocks: doc.blocks.flatMap((block) => pieces.get(block.id) ?? [block]) };
}
