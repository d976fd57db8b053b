// Which of the drawn plan's colour blocks the preview highlights. The plan
// joins only the visible blocks that hold a command other than the end, one
// thread-order entry each, so a selected block's entry is its ordinal among
// those.
import type { StitchBlock } from '../../engine/operations/files';

const drawn = (block: StitchBlock) => !block.hidden && block.stitches.some((s) => s.cmd !== 'end');

export function stitchFocus(blocks: readonly StitchBlock[], selected: readonly string[]): number[] {
  const chosen = new Set(selected);
  const focus: number[] = [];
  let ordinal = 0;
  for (const block of blocks) {
    if (!drawn(block)) continue;
    if (chosen.has(block.id)) focus.push(ordinal);
    ordinal += 1;
  }
  return focus;
}
