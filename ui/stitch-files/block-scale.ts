// Scaling the colour blocks of a stitch document. The needle positions of a
// plain block are scaled about the centre and resampled by core, so that an
// enlarged block does not stitch out long and loose nor a reduced one pile
// up. Blocks that carry their design object are stitched from that object;
// restitching it is the live-shape road, which this build does not have, so
// such blocks are left as they are rather than have their stitches drift
// from their object.
import type { Core } from '../engine/core';
import type { StitchBlock, StitchDoc } from '../engine/operations/files';

export interface BlockScaleTransform {
  readonly kind: 'scale';
  readonly fx: number;
  readonly fy: number;
  readonly center: { readonly x: number; readonly y: number };
  /**
   * Recognise shapes in the stitches and stitch them again at the new size.
   * Without shape recognition every block is scaled and resampled, which is
   * what happens when nothing is recognised.
   */
  readonly keepDensity?: boolean;
}

export type BlockEngine = Pick<Core, 'scaleStitches'>;

const isPlain = (block: StitchBlock) => block.source === undefined;

/** The document with the listed plain blocks scaled; the same document when nothing changed. */
export function scaleBlocks(engine: BlockEngine, doc: StitchDoc, ids: readonly string[], transform: BlockScaleTransform): StitchDoc {
  const { fx, fy, center } = transform;
  if (!(fx > 0) || !(fy > 0) || (fx === 1 && fy === 1)) return doc;
  const listed = new Set(ids);
  let changed = false;
  const blocks = doc.blocks.map((block) => {
    if (!listed.has(block.id) || !isPlain(block) || block.stitches.length === 0) return block;
    changed = true;
    return { ...block, stitches: engine.scaleStitches(block.stitches, fx, fy, center) };
  });
  return changed ? { ...doc, blocks } : doc;
}
