import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import type { StitchBlock } from '../engine/operations/files';
import { readCoreWasm } from '../engine/testing';
import { createStitchFileStore } from './stitch-file-store';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

// Rows 0.5 mm apart with 3 mm stitches, beside a jump: as a fill reads from a machine file.
const rows: StitchBlock = {
  id: 'rows',
  color: { id: 'c', name: 'Blue', hex: '#2a5cc8' },
  stitches: [
    { x: 0, y: 0, cmd: 'stitch' },
    { x: 3, y: 0, cmd: 'stitch' },
    { x: 6, y: 0, cmd: 'stitch' },
    { x: 6, y: 0.5, cmd: 'jump' },
    { x: 3, y: 0.5, cmd: 'stitch' },
    { x: 0, y: 0.5, cmd: 'stitch' },
  ],
};
const other: StitchBlock = { ...rows, id: 'other' };

function storeWith(...blocks: StitchBlock[]) {
  const files = createStitchFileStore(undefined, () => core);
  files.getState().openDoc({ name: 'd', sourceFormat: 'dst', blocks, palette: [] });
  return files;
}

const box = (block: StitchBlock) => {
  const f = core.blockFigures([block.stitches]);
  return [f.minX, f.minY, f.maxX, f.maxY];
};

describe('scaling stitch blocks', () => {
  it('doubles the listed block about the centre, keeps its stitches 3 mm long and the others as they are, in one undo step', () => {
    const files = storeWith(rows, other);
    void files.getState().transformBlocks(['rows'], { kind: 'scale', fx: 2, fy: 2, center: { x: 3, y: 0.25 } });
    const tab = files.getState().active()!;
    const [scaled, untouched] = tab.doc.blocks;
    expect(box(scaled!)).toEqual([-3, -0.25, 9, 0.75]);
    expect(scaled!.stitches.map((s) => s.cmd)).toEqual(['stitch', 'stitch', 'stitch', 'stitch', 'stitch', 'jump', 'stitch', 'stitch', 'stitch']);
    const figures = core.blockFigures([scaled!.stitches]);
    expect(figures.threadMm).toBeCloseTo(18, 9);
    expect(figures.stitchCount).toBe(8);
    expect(untouched).toBe(other);
    expect(tab.past.length).toBe(1);
    files.getState().undo();
    expect(files.getState().active()!.doc.blocks[0]).toBe(rows);
  });

  // A block that carries its design object is stitched again from it instead: block-transforms.test.ts.
  it('changes nothing for factors of 1, a factor of 0 or a block without stitches', async () => {
    const empty: StitchBlock = { ...rows, id: 'empty', stitches: [] };
    const files = storeWith(rows, empty);
    const before = files.getState().active()!.doc;
    for (const [fx, fy] of [[1, 1], [0, 2]]) await files.getState().transformBlocks(['rows'], { kind: 'scale', fx: fx!, fy: fy!, center: { x: 0, y: 0 } });
    await files.getState().transformBlocks(['empty'], { kind: 'scale', fx: 2, fy: 2, center: { x: 0, y: 0 } });
    expect(files.getState().active()!.doc).toBe(before);
    expect(() => core.scaleStitches(rows.stitches, 0, 1, { x: 0, y: 0 })).toThrow(/positive/);
  });
});

describe('the block selection', () => {
  it('keeps only ids of the front document, each once, and removing the selection is one undo step', () => {
    const files = storeWith(rows, other);
    files.getState().setSelection(['other', 'nowhere', 'other']);
    expect(files.getState().active()!.selectedIds).toEqual(['other']);
    files.getState().removeSelected();
    expect(files.getState().active()!.doc.blocks.map((b) => b.id)).toEqual(['rows']);
    expect(files.getState().active()!.selectedIds).toEqual([]);
    files.getState().undo();
    expect(files.getState().active()!.doc.blocks.map((b) => b.id)).toEqual(['rows', 'other']);
  });
});
