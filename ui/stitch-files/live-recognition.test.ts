import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import type { StitchBlock } from '../engine/operations/files';
import { readCoreWasm } from '../engine/testing';
import type { StitchCommand } from '../model/plan';
import type { DesignObject } from '../model/project';
import { createStitchFileStore } from './stitch-file-store';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

type Raw = [number, number, StitchCommand['cmd']];
const table = JSON.parse(readFileSync(new URL('../../core/tests/data/machine/recognition_cases.json', import.meta.url), 'utf8')) as {
  recognise: { name: string; stitches: Raw[]; expect: { mode: string } | null }[];
};
const stitchesOf = (mode: string): StitchCommand[] =>
  table.recognise.find((c) => c.expect?.mode === mode)!.stitches.map(([x, y, cmd]) => ({ x, y, cmd }));

const color = { id: 'blue', name: 'Blue', hex: '#2a5cc8' };
const line = stitchesOf('running');
// A running line, a jump, then one lone stitch that is no shape.
const mixed: StitchBlock = { id: 'mixed', color, name: 'Border', stitches: [...line, { x: 50, y: 50, cmd: 'jump' }, { x: 50, y: 50, cmd: 'stitch' }] };
const lone: StitchBlock = { id: 'lone', color, stitches: [{ x: 9, y: 9, cmd: 'stitch' }] };
const rows: StitchBlock = { id: 'rows', color, stitches: stitchesOf('fill') };
const live: StitchBlock = { ...lone, id: 'live', source: { object: { id: 'o', name: 'o' } as DesignObject } };

function storeWith(...blocks: StitchBlock[]) {
  let n = 0;
  const files = createStitchFileStore(() => `new-${++n}`, () => core);
  files.getState().openDoc({ name: 'd', sourceFormat: 'dst', blocks, palette: [color] });
  return files;
}

describe('converting plain blocks to live shapes', () => {
  it('cuts every plain block at its jumps, makes the recognised pieces live, and leaves the rest, in one undo step', () => {
    const files = storeWith(mixed, lone, live);
    const before = files.getState().active()!.doc;
    expect(files.getState().convertToLive([])).toBe(true);
    const tab = files.getState().active()!;
    expect(tab.doc.blocks.map((b) => b.id)).toEqual(['mixed', expect.stringMatching(/^new-/), 'lone', 'live']);
    const [shape, rest, untouchedLone, untouchedLive] = tab.doc.blocks;
    expect(shape!.source!.object.params.mode).toBe('running');
    expect(shape!.source!.object.colorId).toBe('blue');
    expect([shape!.name, shape!.source!.object.name]).toEqual(['Border', 'Border']);
    expect(shape!.stitches.length).toBeGreaterThan(0);
    // The piece that is no shape stays plain stitches, as it was.
    expect(rest!.source).toBeUndefined();
    expect(rest!.stitches).toEqual([{ x: 50, y: 50, cmd: 'jump' }, { x: 50, y: 50, cmd: 'stitch' }]);
    expect(untouchedLone).toBe(lone);
    expect(untouchedLive).toBe(live);
    expect(tab.past).toEqual([before]);
    files.getState().undo();
    expect(files.getState().active()!.doc).toBe(before);
  });

  it('converts only the listed blocks, and changes nothing where nothing is recognised', () => {
    const files = storeWith(mixed, rows);
    expect(files.getState().convertToLive(['rows'])).toBe(true);
    const [keptMixed, fill] = files.getState().active()!.doc.blocks;
    expect(keptMixed).toBe(mixed);
    expect(fill!.source!.object.params.mode).toBe('fill');
    const none = storeWith(lone);
    const doc = none.getState().active()!.doc;
    expect(none.getState().convertToLive([])).toBe(false);
    expect(none.getState().active()!.doc).toBe(doc);
    expect(none.getState().active()!.past).toEqual([]);
  });
});

describe('scaling plain blocks with the stitch density kept', () => {
  const scale = (keepDensity: boolean) => ({ kind: 'scale' as const, fx: 0.5, fy: 0.5, center: { x: 0, y: 0 }, keepDensity });

  it('stitches a recognised fill again at half its size with its own row spacing', async () => {
    const files = storeWith(rows);
    expect(await files.getState().transformBlocks(['rows'], scale(true))).toBe(true);
    const tab = files.getState().active()!;
    expect(tab.past.length).toBe(1);
    const [fill] = tab.doc.blocks;
    const object = fill!.source!.object;
    const params = object.params as unknown as { mode: string; spacingMm: number };
    expect(params.mode).toBe('fill');
    expect(params.spacingMm).toBeGreaterThan(0.35);
    const f = core.blockFigures([fill!.stitches]);
    expect(f.maxX).toBeLessThan(10.5);
    expect(f.maxY).toBeLessThan(5.5);
  });

  it('only resamples without keeping density, or where nothing is recognised', async () => {
    for (const [block, keep] of [[rows, false], [lone, true]] as const) {
      const files = storeWith(block);
      await files.getState().transformBlocks([block.id], scale(keep));
      const [scaled] = files.getState().active()!.doc.blocks;
      expect(scaled!.source).toBeUndefined();
      expect(scaled!.stitches).toEqual(core.transformStitches(block.stitches, scale(keep)));
    }
  });
});
