// The stitch-file view of a machine file of 100,000 stitches in 20 colour
// blocks: the thread instances built when the document changes, and the
// block under a press that hits nothing (the whole document searched).
// Run with: npx vitest bench --run bench/stitch-view.bench.ts
import { bench, describe } from 'vitest';
import type { StitchBlock } from '../engine/operations/files';
import { blockAt, blockInstances } from '../machine-export/stitch-view';

const blocks: StitchBlock[] = Array.from({ length: 20 }, (_, b) => ({
  id: `b${b}`,
  color: { id: `c${b}`, name: `c${b}`, hex: `#${(0x203040 + b * 0x070503).toString(16).padStart(6, '0')}` },
  stitches: Array.from({ length: 5000 }, (_, i) => ({ x: -50 + (i % 50) * 2, y: -50 + b * 5 + Math.floor(i / 50) * 0.05, cmd: i % 500 === 0 ? ('jump' as const) : ('stitch' as const) })),
}));

describe('stitch-file view of 100,000 stitches', () => {
  bench('thread instances of the shown blocks', () => {
    blockInstances(blocks);
  });
  bench('block under a press on empty ground', () => {
    blockAt(blocks, { x: 500, y: 500 }, 0.5);
  });
});
