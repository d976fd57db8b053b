// Where a jump target of the stitch-file preview lies among the blocks: the
// block whose own commands hold the plan index and the offset in it. The
// colour changes and joining jumps the plan puts between blocks, and the
// plan's closing end, belong to none. Block starts come from core, which
// joined the plan.
import type { StitchBlock } from '../../engine/operations/files';

export interface BlockOffset {
  readonly id: string;
  /** At least 1: the split panel's slider starts at its second command. */
  readonly offset: number;
}

const keptLength = (block: StitchBlock) => block.stitches.reduce((n, s) => (s.cmd === 'end' ? n : n + 1), 0);

export function blockAtPlanIndex(blocks: readonly StitchBlock[], starts: readonly number[], index: number): BlockOffset | null {
  for (let b = 0; b < blocks.length; b += 1) {
    const start = starts[b] ?? -1;
    if (start < 0 || index < start) continue;
    const offset = index - start;
    if (offset < keptLength(blocks[b]!)) return { id: blocks[b]!.id, offset: Math.max(1, offset) };
  }
  return null;
}
