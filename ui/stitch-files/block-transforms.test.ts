import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import { bakeObjects } from '../engine/redwork-client';
import { readCoreWasm } from '../engine/testing';
import { squarePath } from '../editor/store/testing';
import { runningLine } from '../machine-export/testing';
import type { SettingsSnapshot, StitchCommand } from '../model/plan';
import type { DesignObject } from '../model/project';
import type { StitchParams } from '../model/stitch-params';
import type { BlockTransform } from './block-transforms';
import type { BakeObjects } from './live-redwork';
import { createStitchFileStore } from './stitch-file-store';

const snap: SettingsSnapshot = { maxSatinStitchMm: 8, runningDynamicStrength: 4, trimThresholdMm: 8, tieStitchMm: 0.7, machineSpeedSpm: 600 };
const HOOP = { name: '100 x 100', widthMm: 100, heightMm: 100 };
const RED = { id: 'red', name: 'Red', hex: '#cc2222' };

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const realBake: BakeObjects = (objects, signal, ids) =>
  bakeObjects(objects, signal, ids, { inWindow: false, createWorker: () => undefined, module: () => Promise.reject(new Error('no module')), core: async () => core, snapshot: () => snap });

function store(bake: BakeObjects = realBake) {
  let next = 0;
  return createStitchFileStore(() => `new-${++next}`, () => core, bake, () => HOOP);
}

// Two runs of 3 mm stitches with a jump between, as a machine file's block reads.
const rows: StitchBlock = {
  id: 'rows',
  color: RED,
  stitches: [
    { x: 0, y: 0, cmd: 'stitch' },
    { x: 3, y: 0, cmd: 'stitch' },
    { x: 6, y: 0, cmd: 'stitch' },
    { x: 6, y: 4, cmd: 'jump' },
    { x: 6, y: 4, cmd: 'stitch' },
    { x: 3, y: 4, cmd: 'stitch' },
  ],
};
const other: StitchBlock = { ...rows, id: 'other' };
const doc = (blocks: StitchBlock[]): StitchDoc => ({ name: 'Rose', sourceFormat: 'dst', blocks, palette: [RED] });
const live = (id: string, object: DesignObject, stitches = rows.stitches): StitchBlock => ({ id, color: RED, stitches, name: object.name, source: { object } });
const fill = (id: string): DesignObject => ({ id, name: id, path: squarePath(0, 0, 10), colorId: 'red', params: core.defaultStitchParams('fill'), visible: true, locked: false });
const redwork = (id: string): DesignObject => ({
  ...runningLine(core, id, [[0, 0], [10, 0]]),
  params: { ...core.defaultStitchParams('running'), route: 'redwork', redworkGapMm: 0.5 } as StitchParams,
});

const stitchLengths = (s: readonly StitchCommand[]) =>
  s.flatMap((c, i) => (i > 0 && c.cmd === 'stitch' && s[i - 1]!.cmd === 'stitch' ? [Math.hypot(c.x - s[i - 1]!.x, c.y - s[i - 1]!.y)] : []));
const anchors = (object: DesignObject) => object.path.subpaths.flatMap((s) => s.anchors.map((a) => [a.p.x, a.p.y]));

describe('transforming plain blocks', () => {
  const cases: { name: string; transform: BlockTransform; lengths: number[] }[] = [
    { name: 'a move', transform: { kind: 'move', dx: 5, dy: -2 }, lengths: [3, 3, 3] },
    { name: 'a quarter turn', transform: { kind: 'rotate', ang: Math.PI / 2, center: { x: 3, y: 2 } }, lengths: [3, 3, 3] },
    // 6 mm stitches exceed max(5, 1.02 × 3): each is cut in two, so the stitches stay 3 mm.
    { name: 'a doubling', transform: { kind: 'scale', fx: 2, fy: 2, center: { x: 3, y: 2 } }, lengths: [3, 3, 3, 3, 3, 3] },
  ];
  for (const { name, transform, lengths } of cases) {
    it(`${name}: core carries the listed block, the others stay, one undo step`, async () => {
      const files = store(() => Promise.reject(new Error('plain blocks never go to the worker')));
      files.getState().openDoc(doc([rows, other]), 'tab');
      const opened = files.getState().active()!.doc;
      expect(await files.getState().transformBlocks(['rows'], transform)).toBe(true);
      const tab = files.getState().active()!;
      expect(tab.doc.blocks[0]!.stitches).toEqual(core.transformStitches(rows.stitches, transform));
      expect(tab.doc.blocks[1]).toBe(other);
      stitchLengths(tab.doc.blocks[0]!.stitches).forEach((length, i) => expect(length, `stitch ${i}`).toBeCloseTo(lengths[i]!, 9));
      expect(stitchLengths(tab.doc.blocks[0]!.stitches)).toHaveLength(lengths.length);
      expect(tab.doc.blocks[0]!.stitches.filter((s) => s.cmd === 'jump')).toHaveLength(1);
      expect(tab.past).toEqual([opened]);
      files.getState().undo();
      expect(files.getState().active()!.doc).toBe(opened);
    });
  }

  it('changes nothing for a zero move, factors of 1 or 0, a zero turn or an unknown block', async () => {
    const files = store();
    files.getState().openDoc(doc([rows]), 'tab');
    const before = files.getState().active()!.doc;
    const nothing: [readonly string[], BlockTransform][] = [
      [['rows'], { kind: 'move', dx: 0, dy: 0 }],
      [['rows'], { kind: 'scale', fx: 1, fy: 1, center: { x: 0, y: 0 } }],
      [['rows'], { kind: 'scale', fx: 0, fy: 2, center: { x: 0, y: 0 } }],
      [['rows'], { kind: 'rotate', ang: 0, center: { x: 0, y: 0 } }],
      [['gone'], { kind: 'move', dx: 1, dy: 0 }],
      [[], { kind: 'move', dx: 1, dy: 0 }],
    ];
    for (const [ids, transform] of nothing) expect(await files.getState().transformBlocks(ids, transform)).toBe(false);
    expect(await files.getState().moveBlocks(['rows'], 0, 0)).toBe(false);
    expect(files.getState().active()!.doc).toBe(before);
    expect(files.getState().active()!.past).toEqual([]);
  });
});

describe('transforming live blocks', () => {
  it('moves, turns and scales a live fill by its object and stitches it again, plain blocks beside it in the same undo step', async () => {
    const cases: { transform: BlockTransform; corner: number[] }[] = [
      { transform: { kind: 'move', dx: 7, dy: 1 }, corner: [7, 1] },
      { transform: { kind: 'rotate', ang: Math.PI, center: { x: 5, y: 5 } }, corner: [10, 10] },
      { transform: { kind: 'scale', fx: 0.5, fy: 0.5, center: { x: 0, y: 0 } }, corner: [0, 0] },
    ];
    for (const { transform, corner } of cases) {
      const files = store();
      files.getState().openDoc(doc([live('f', fill('f')), rows]), 'tab');
      const opened = files.getState().active()!.doc;
      expect(await files.getState().transformBlocks(['f', 'rows'], transform), transform.kind).toBe(true);
      const [moved, plain] = files.getState().active()!.doc.blocks;
      const object = moved!.source!.object;
      expect(anchors(object)[0]![0]).toBeCloseTo(corner[0]!, 9);
      expect(anchors(object)[0]![1]).toBeCloseTo(corner[1]!, 9);
      // Stitched from the moved square, not the old stitches carried.
      expect(moved!.stitches).not.toBe(rows.stitches);
      expect(moved!.stitches.length).toBeGreaterThan(10);
      const box = core.blockFigures([moved!.stitches]);
      const side = transform.kind === 'scale' ? 5 : 10;
      expect(box.maxX - box.minX, transform.kind).toBeLessThanOrEqual(side + 0.5);
      expect(plain!.stitches).toEqual(core.transformStitches(rows.stitches, transform));
      expect(files.getState().active()!.past).toEqual([opened]);
    }
  });

  it('moves a live redwork line with its stitches as they are, without the worker', async () => {
    let baked = 0;
    const files = store(async (...args) => {
      baked += 1;
      return realBake(...args);
    });
    const line = live('r', redwork('r'));
    files.getState().openDoc(doc([line]), 'tab');
    expect(await files.getState().moveBlocks(['r'], 2, 3)).toBe(true);
    const moved = files.getState().active()!.doc.blocks[0]!;
    expect(baked).toBe(0);
    expect(moved.stitches).toEqual(line.stitches.map((s) => ({ ...s, x: s.x + 2, y: s.y + 3 })));
    expect(anchors(moved.source!.object)).toEqual([
      [2, 3],
      [12, 3],
    ]);
  });

  it('keeps a block whose moved object stitches to nothing, and drops the result as stale when the block was hidden meanwhile', async () => {
    const empty = store(async (objects) => objects.map(() => []));
    empty.getState().openDoc(doc([live('f', fill('f'))]), 'tab');
    const before = empty.getState().active()!.doc;
    expect(await empty.getState().moveBlocks(['f'], 4, 0)).toBe(false);
    expect(empty.getState().active()!.doc).toBe(before);

    let release: () => void = () => {};
    const files = store((...args) => new Promise((done) => (release = () => done(realBake(...args)))));
    files.getState().openDoc(doc([live('f', fill('f'))]), 'tab');
    const moving = files.getState().moveBlocks(['f'], 4, 0);
    expect(files.getState().liveWorkBusy).toBe(true);
    const shown = files.getState().active()!.doc;
    files.getState().edit({ ...shown, blocks: [{ ...shown.blocks[0]!, hidden: true }] });
    release();
    expect(await moving).toBe(false);
    expect(files.getState()).toMatchObject({ liveWorkBusy: false, liveWorkError: 'stale' });
    expect(files.getState().active()!.doc.blocks[0]!.source!.object.path).toBe(shown.blocks[0]!.source!.object.path);
  });
});
