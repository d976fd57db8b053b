import * as fs from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import { readCoreWasm } from '../engine/testing';
import { blockAt, blockInstances, blocksBounds, clickSelection, shownBlocks, stitchViewFit, swipeSelection, transformedDoc } from './stitch-view';

const RED = { id: 'r', name: 'Red', hex: '#cc2222' };
const BLUE = { id: 'b', name: 'Blue', hex: '#2222cc' };
const HOOP = { name: '100 x 100', widthMm: 100, heightMm: 100 };

const line = (id: string, color: typeof RED, points: [number, number, StitchBlock['stitches'][number]['cmd']?][], extra: Partial<StitchBlock> = {}): StitchBlock => ({
  id,
  color,
  stitches: points.map(([x, y, cmd = 'stitch']) => ({ x, y, cmd })),
  ...extra,
});

const doc = (blocks: StitchBlock[]): StitchDoc => ({ name: 'test.dst', sourceFormat: 'dst', blocks, palette: [RED, BLUE] });

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

describe('blocks of a read machine file', () => {
  it('draws every stitch-to-stitch step of the shown blocks once, in its block colour, and finds each block under its own thread', () => {
    const bytes = fs.readFileSync(new URL('../../core/tests/data/machine-files/random1.dst', import.meta.url));
    const blocks = core.planToBlocks(core.openStitchFile('random1.dst', new Uint8Array(bytes)));
    expect(blocks.length).toBeGreaterThan(1);
    const pictures = blockInstances(blocks);
    for (const block of blocks) {
      const range = pictures.ranges.get(block.id);
      if (!range) continue;
      const [r] = [...pictures.cols.slice(range.start * 3, range.start * 3 + 3)];
      expect(r).toBeCloseTo(parseInt(block.color.hex.slice(1, 3), 16) / 255, 5);
      // The middle of a step of this block hits it, unless a later block covers the spot.
      const k = range.start;
      const mid = { x: (pictures.segs[k * 4]! + pictures.segs[k * 4 + 2]!) / 2, y: (pictures.segs[k * 4 + 1]! + pictures.segs[k * 4 + 3]!) / 2 };
      const hit = blockAt(blocks, mid, 0.05);
      expect(blocks.findIndex((b) => b.id === hit)).toBeGreaterThanOrEqual(blocks.indexOf(block));
    }
    const box = blocksBounds(blocks)!;
    expect(blockAt(blocks, { x: box.maxX + 50, y: box.maxY + 50 }, 1)).toBeNull();
  });
});

describe('the picture and hit-testing', () => {
  const under = line('under', RED, [[0, 0], [10, 0]]);
  const over = line('over', BLUE, [[5, -5], [5, 5]]);
  // A jump inside a block leaves no thread between its parts.
  const jumped = line('jumped', RED, [[20, 0], [22, 0], [40, 0, 'jump'], [40, 0], [42, 0]]);
  const hidden = line('hidden', BLUE, [[0, 0], [10, 0]], { hidden: true });

  it.each([
    ['on the lower thread', { x: 2, y: 0.1 }, 'under'],
    ['where the later block crosses it', { x: 5, y: 0 }, 'over'],
    ['on the part after a jump', { x: 41, y: 0 }, 'jumped'],
    ['on the jump itself', { x: 30, y: 0 }, null],
    ['beyond the tolerance', { x: 2, y: 1 }, null],
  ])('a press %s picks %s', (_, p, expected) => {
    expect(blockAt([under, over, jumped, hidden], p, 0.5)).toBe(expected);
  });

  it('leaves hidden blocks and jumps out of the picture', () => {
    const shown = shownBlocks(doc([under, hidden, jumped]));
    const picture = blockInstances(shown);
    expect(shown.map((b) => b.id)).toEqual(['under', 'jumped']);
    expect(picture.count).toBe(3);
    expect(picture.ranges.get('jumped')).toEqual({ start: 1, count: 2 });
  });

  it('boxes a block by its stitches, not by the jump that brings the needle to it', () => {
    expect(blocksBounds([line('travel', RED, [[-50, 0, 'jump'], [0, 0], [1, 1]])])).toEqual({ minX: 0, minY: 0, maxX: 1, maxY: 1 });
  });

  it('fits the hoop, and stitches outside it too', () => {
    const inside = stitchViewFit({ width: 480, height: 480 }, HOOP, [under]);
    const outside = stitchViewFit({ width: 480, height: 480 }, HOOP, [line('far', RED, [[0, 0], [150, 0]])]);
    expect(inside.scale).toBeCloseTo(4, 5);
    expect(outside.scale).toBeLessThan(inside.scale);
    expect(150 * outside.scale + outside.tx).toBeLessThanOrEqual(480 - 40 + 1e-9);
  });
});

describe('the block selection', () => {
  it.each([
    ['a click picks the block alone', ['a', 'b'], 'c', 'replace', ['c']],
    ['a click on empty ground clears', ['a'], null, 'replace', []],
    ['Shift adds a block', ['a'], 'b', 'add', ['a', 'b']],
    ['Shift on a selected block takes it out', ['a', 'b'], 'a', 'add', ['b']],
    ['Shift on empty ground keeps the selection', ['a'], null, 'add', ['a']],
  ] as const)('%s', (_, before, hit, mode, after) => {
    expect(clickSelection(before, hit, mode)).toEqual(after);
  });

  const order = ['a', 'b', 'c', 'd', 'e'];
  it.each([
    ['right adds the rows passed, either way down', ['e'], 'd', 'b', 'add', ['e', 'b', 'c', 'd']],
    ['left removes them', ['a', 'b', 'c', 'd'], 'b', 'c', 'remove', ['a', 'd']],
    ['a row the document lost changes nothing', ['a'], 'x', 'c', 'add', ['a']],
  ] as const)('a swipe: %s', (_, before, start, current, mode, after) => {
    expect(swipeSelection(order, before, start, current, mode)).toEqual(after);
  });
});

describe('moving blocks with the overlay', () => {
  const a = line('a', RED, [[0, 0], [10, 0, 'jump'], [10, 5]]);
  const b = line('b', BLUE, [[1, 1], [2, 2]]);

  it('carries only the listed blocks, keeping their commands, as a new document', () => {
    const before = doc([a, b]);
    const after = transformedDoc(before, ['a'], [0, 1, -1, 0, 3, 4]);
    expect(after.blocks[0]!.stitches).toEqual([
      { x: 3, y: 4, cmd: 'stitch' },
      { x: 3, y: 14, cmd: 'jump' },
      { x: -2, y: 14, cmd: 'stitch' },
    ]);
    expect(after.blocks[1]).toBe(b);
    expect(before.blocks[0]).toBe(a);
  });

  it('returns the same document for no move or no block', () => {
    const before = doc([a, b]);
    expect(transformedDoc(before, ['a'], [1, 0, 0, 1, 0, 0])).toBe(before);
    expect(transformedDoc(before, ['gone'], [1, 0, 0, 1, 5, 0])).toBe(before);
  });
});
