// The figures of the status bar while a stitch-file tab is in front: the
// size and stitches of the selected blocks, else of all shown blocks, the
// size of the whole file and its number of blocks. Hidden blocks are not
// sewn, so they count towards nothing but the number of blocks.
import type { StitchBlock } from '../engine/operations/files';
import type { Bounds } from '../editor/edits/edit';
import { blocksBounds } from '../machine-export/stitch-view';
import { stitchCount } from './stitch-blocks/block-list';

export interface StitchStatus {
  /** The stitched area of the selected shown blocks; null without a selection or without stitches. */
  readonly selection: Bounds | null;
  readonly hasSelection: boolean;
  /** Stitch commands of the selected shown blocks, or of all shown blocks without a selection. */
  readonly stitches: number;
  /** The stitched area of all shown blocks. */
  readonly size: Bounds | null;
  readonly blocks: number;
}

export function stitchStatus(blocks: readonly StitchBlock[], selectedIds: readonly string[]): StitchStatus {
  const shown = blocks.filter((b) => !b.hidden);
  const chosen = new Set(selectedIds);
  const selected = shown.filter((b) => chosen.has(b.id));
  const hasSelection = selectedIds.some((id) => blocks.some((b) => b.id === id));
  const counted = hasSelection ? selected : shown;
  return {
    selection: hasSelection ? blocksBounds(selected) : null,
    hasSelection,
    stitches: counted.reduce((n, b) => n + stitchCount(b), 0),
    size: blocksBounds(shown),
    blocks: blocks.length,
  };
}
