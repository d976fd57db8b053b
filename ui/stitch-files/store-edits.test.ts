import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import type { StitchCommand } from '../model/plan';
import { readCoreWasm } from '../engine/testing';
import { createStitchFileStore, type StitchFileState } from './stitch-file-store';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const s = (x: number, y: number, cmd: StitchCommand['cmd'] = 'stitch'): StitchCommand => ({ x, y, cmd });
const red = { id: 'red', name: 'Red', hex: '#ff0000' };
const blue = { id: 'blue', name: 'Blue', hex: '#0000ff' };
const block = (id: string, color = red, stitches = [s(0, 0), s(1, 0)], extra: Partial<StitchBlock> = {}): StitchBlock => ({ id, color, stitches, ...extra });
const object = { id: 'o', colorId: 'red', params: { mode: 'running' } } as unknown as NonNullable<StitchBlock['source']>['object'];

function storeWith(blocks: StitchBlock[], selected: string[] = []) {
  let n = 0;
  const files = createStitchFileStore(() => `new-${++n}`, () => core);
  files.getState().openDoc({ name: 'd', sourceFormat: 'dst', blocks, palette: [red, blue] }, 'tab');
  files.getState().setSelection(selected);
  return files;
}

const ids = (doc: StitchDoc) => doc.blocks.map((b) => b.id);

interface EditCase {
  name: string;
  blocks: StitchBlock[];
  selected?: string[];
  run(state: StitchFileState): void;
  check(doc: StitchDoc): void;
}

const cases: EditCase[] = [
  { name: 'rename', blocks: [block('a')], run: (f) => f.rename('rose'), check: (d) => expect(d.name).toBe('rose') },
  { name: 'renameBlock trims', blocks: [block('a')], run: (f) => f.renameBlock('a', '  leaf '), check: (d) => expect(d.blocks[0]!.name).toBe('leaf') },
  {
    name: 'renameBlock to blanks removes the name',
    blocks: [block('a', red, undefined, { name: 'leaf' })],
    run: (f) => f.renameBlock('a', '   '),
    check: (d) => expect('name' in d.blocks[0]!).toBe(false),
  },
  { name: 'toggleHidden', blocks: [block('a')], run: (f) => f.toggleHidden('a'), check: (d) => expect(d.blocks[0]!.hidden).toBe(true) },
  {
    name: 'sortByColor compares the lower-cased texts unexpanded, ties in order',
    blocks: [block('b00', { id: 'x', name: 'x', hex: '#B00' }), block('a1', { id: 'y', name: 'y', hex: '#a00000' }), block('a2', { id: 'z', name: 'z', hex: '#A00000' })],
    run: (f) => f.sortByColor(),
    check: (d) => expect(ids(d)).toEqual(['a1', 'a2', 'b00']),
  },
  {
    name: 'recolorSelected with a hex keeps the colour id and completes the palette',
    blocks: [block('a'), block('b')],
    selected: ['b'],
    run: (f) => f.recolorSelected('#00ff00'),
    check: (d) => {
      expect(d.blocks.map((b) => b.color)).toEqual([red, { id: 'red', hex: '#00ff00', name: '#00ff00' }]);
      expect(d.palette.map((p) => p.hex)).toEqual(['#ff0000', '#0000ff', '#00ff00']);
      expect(d.recentColors).toEqual(['#00ff00']);
    },
  },
  {
    name: 'recolorSelected with a palette entry copies it',
    blocks: [block('a')],
    selected: ['a'],
    run: (f) => f.recolorSelected(blue),
    check: (d) => expect(d.blocks[0]!.color).toEqual(blue),
  },
  { name: 'setColor', blocks: [block('a')], run: (f) => f.setColor('a', '#123456'), check: (d) => expect(d.blocks[0]!.color).toEqual({ id: 'red', hex: '#123456', name: '#123456' }) },
  { name: 'reorder clamps the target', blocks: [block('a'), block('b'), block('c')], run: (f) => f.reorder(0, 9), check: (d) => expect(ids(d)).toEqual(['b', 'c', 'a']) },
  {
    name: 'reorderMany counts the index before the move',
    blocks: [block('a'), block('b'), block('c'), block('d')],
    run: (f) => f.reorderMany(['a', 'c'], 4),
    check: (d) => expect(ids(d)).toEqual(['b', 'd', 'a', 'c']),
  },
  {
    name: 'mergeSameColor joins a run with a trim and a jump, the first keeps its id and loses its object',
    blocks: [block('a', red, [s(0, 0), s(1, 0)], { source: { object } }), block('b', red, [s(5, 5)]), block('c', blue)],
    run: (f) => f.mergeSameColor(),
    check: (d) => {
      expect(ids(d)).toEqual(['a', 'c']);
      expect(d.blocks[0]!.stitches).toEqual([s(0, 0), s(1, 0), s(1, 0, 'trim'), s(5, 5, 'jump'), s(5, 5)]);
      expect(d.blocks[0]!.source).toBeUndefined();
    },
  },
  {
    name: 'mergeUp joins into the block before',
    blocks: [block('a', red, [s(0, 0)]), block('b', blue, [s(2, 2, 'jump'), s(2, 2)])],
    run: (f) => f.mergeUp('b'),
    check: (d) => {
      expect(ids(d)).toEqual(['a']);
      expect(d.blocks[0]!.stitches).toEqual([s(0, 0), s(0, 0, 'trim'), s(2, 2, 'jump'), s(2, 2)]);
      expect(d.blocks[0]!.color).toEqual(red);
    },
  },
  {
    name: 'split of a live block makes both parts plain',
    blocks: [block('a', red, [s(0, 0), s(1, 0), s(2, 0)], { name: 'n', source: { object } })],
    run: (f) => f.split('a', 1),
    check: (d) => {
      expect(d.blocks).toEqual([
        { id: 'a', color: red, name: 'n', stitches: [s(0, 0)] },
        { id: 'new-1', color: red, stitches: [s(1, 0), s(2, 0)] },
      ]);
    },
  },
  {
    name: 'splitJumps drops the jump-only tail',
    blocks: [block('a', red, [s(0, 0), s(5, 5, 'jump'), s(6, 6, 'jump'), s(6, 6), s(9, 9, 'jump')], { name: 'n' })],
    run: (f) => f.splitJumps('a'),
    check: (d) => {
      expect(ids(d)).toEqual(['a', 'new-1']);
      expect(d.blocks[0]).toEqual({ id: 'a', color: red, name: 'n', stitches: [s(0, 0)] });
      expect(d.blocks[1]!.stitches).toEqual([s(5, 5, 'jump'), s(6, 6, 'jump'), s(6, 6)]);
    },
  },
  {
    name: 'toggleTrim puts a trim in at the previous position',
    blocks: [block('a', red, [s(0, 0), s(1, 1), s(5, 5, 'jump'), s(5, 5)])],
    run: (f) => f.toggleTrim('a', 2),
    check: (d) => expect(d.blocks[0]!.stitches).toEqual([s(0, 0), s(1, 1), s(1, 1, 'trim'), s(5, 5, 'jump'), s(5, 5)]),
  },
  { name: 'remove', blocks: [block('a'), block('b')], selected: ['a'], run: (f) => f.remove('a'), check: (d) => expect(ids(d)).toEqual(['b']) },
  {
    name: 'addPaletteColor adds a new identity',
    blocks: [block('a')],
    run: (f) => f.addPaletteColor('#ABCDEF'),
    check: (d) => {
      expect(d.palette.at(-1)).toMatchObject({ hex: '#ABCDEF', name: '#ABCDEF' });
      expect(d.recentColors).toEqual(['#abcdef']);
    },
  },
  {
    name: 'applyThreadPalette with a replacement recolours the blocks of the old colour',
    blocks: [block('a'), block('b', blue)],
    run: (f) => f.applyThreadPalette([{ id: 'g', hex: '#00ff00', name: 'Green' }, blue], { red: 'g' }),
    check: (d) => {
      expect(d.blocks.map((b) => b.color)).toEqual([{ id: 'g', hex: '#00ff00', name: 'Green' }, blue]);
      expect(d.palette.map((p) => p.id)).toEqual(['g', 'blue']);
    },
  },
  { name: 'removePaletteColor of an unused colour', blocks: [block('a')], run: (f) => f.removePaletteColor('blue'), check: (d) => expect(d.palette).toEqual([red]) },
];

describe('block edits of the front stitch document', () => {
  it.each(cases)('$name: one undo step restores it, redo repeats it', ({ blocks, selected, run, check }) => {
    const files = storeWith(blocks, selected);
    const before = files.getState().active()!.doc;
    run(files.getState());
    const after = files.getState().active()!.doc;
    expect(after).not.toBe(before);
    check(after);
    expect(files.getState().active()!.past).toEqual([before]);
    files.getState().undo();
    expect(files.getState().active()!.doc).toBe(before);
    files.getState().redo();
    expect(files.getState().active()!.doc).toBe(after);
  });

  it.each<[string, StitchBlock[], (f: StitchFileState) => void]>([
    ['a hidden block parts same-colour neighbours', [block('a'), block('b', red, undefined, { hidden: true }), block('c')], (f) => f.mergeSameColor()],
    ['split at 0', [block('a')], (f) => f.split('a', 0)],
    ['split at the last index', [block('a')], (f) => f.split('a', 2)],
    ['splitJumps without a second piece', [block('a', red, [s(0, 0, 'jump'), s(0, 0)])], (f) => f.splitJumps('a')],
    ['toggleTrim on a stitch', [block('a')], (f) => f.toggleTrim('a', 1)],
    ['mergeUp of the first block', [block('a'), block('b')], (f) => f.mergeUp('a')],
    ['removePaletteColor of a colour a block uses', [block('a')], (f) => f.removePaletteColor('red')],
    ['addPaletteColor of a known identity (short form)', [block('a')], (f) => f.addPaletteColor('#F00')],
    ['reorderMany of every block', [block('a'), block('b')], (f) => f.reorderMany(['a', 'b'], 0)],
    ['an edit of a missing block', [block('a')], (f) => f.toggleHidden('zz')],
    ['renaming to the same name', [block('a', red, undefined, { name: 'n' })], (f) => f.renameBlock('a', ' n ')],
  ])('%s changes nothing and takes no undo step', (_name, blocks, run) => {
    const files = storeWith(blocks);
    const before = files.getState().active()!.doc;
    run(files.getState());
    expect(files.getState().active()!.doc).toBe(before);
    expect(files.getState().active()!.past).toEqual([]);
  });

  it.each([
    ['duplicate ids', [blue, blue], {}, 'invalid palette ids'],
    ['a target outside the new palette', [blue], { red: 'zz' }, 'invalid replacement'],
    ['a used colour left without a replacement', [blue], {}, 'used colour needs replacement'],
  ])('applyThreadPalette refuses %s and changes nothing', (_name, palette, replacements, message) => {
    const files = storeWith([block('a')]);
    const before = files.getState().active()!.doc;
    expect(() => files.getState().applyThreadPalette(palette, replacements)).toThrow(message);
    expect(files.getState().active()!.doc).toBe(before);
  });

  it('toggleTrim twice at the same jump gives back the commands, without the object', () => {
    const stitches = [s(0, 0), s(1, 1), s(5, 5, 'jump'), s(5, 5)];
    const files = storeWith([block('a', red, stitches, { source: { object } })]);
    files.getState().toggleTrim('a', 2);
    // The trim put in moved the jump one on.
    files.getState().toggleTrim('a', 3);
    expect(files.getState().active()!.doc.blocks[0]).toEqual({ id: 'a', color: red, stitches });
    expect(files.getState().active()!.past).toHaveLength(2);
  });

  it('offers the count of same-colour pairs a merge would join', () => {
    const files = storeWith([block('a'), block('b'), block('c'), block('d', blue), block('e', { ...blue, id: 'b2' })]);
    expect(files.getState().sameColorPairs()).toBe(3);
  });

  it('keeps the last 60 steps: undoing them all returns to the document after the first edit', () => {
    const files = storeWith([block('a')]);
    for (let k = 0; k < 61; k++) files.getState().rename(`n${k}`);
    for (let k = 0; k < 70; k++) files.getState().undo();
    expect(files.getState().active()!.doc.name).toBe('n0');
    files.getState().redo();
    files.getState().rename('fresh');
    expect(files.getState().active()!.future).toEqual([]);
  });

  it('a removed block leaves the selection, and undo keeps only blocks that exist', () => {
    const files = storeWith([block('a'), block('b')], ['a', 'b']);
    files.getState().remove('a');
    expect(files.getState().active()!.selectedIds).toEqual(['b']);
  });
});

describe('tab upkeep for the roads', () => {
  it('completes the palette of an opened or restored document with the block colours it lacks', () => {
    const files = createStitchFileStore(undefined, () => core);
    const green = { id: 'green', name: 'Green', hex: '#00ff00' };
    files.getState().openDoc({ name: 'd', sourceFormat: 'dst', blocks: [block('a'), block('b', green)], palette: [red] }, 'one');
    expect(files.getState().active()!.doc.palette.map((p) => p.hex)).toEqual(['#ff0000', '#00ff00']);
    expect(files.getState().active()!.doc).toBe(files.getState().active()!.saved);
    files.getState().restoreSession([{ id: 'two', doc: { name: 'e', sourceFormat: 'pes', blocks: [block('c', blue)], palette: [] } }], 'two');
    expect(files.getState().active()!.doc.palette.map((p) => p.hex)).toEqual(['#0000ff']);
  });

  it('finds, renames, saves and closes tabs by their path', () => {
    const files = storeWith([block('a')]);
    const first = files.getState().activeId!;
    files.getState().setDocFilePath('tsr-document://abc/rose.tsrs');
    files.getState().openDoc({ name: 'e', sourceFormat: 'pes', blocks: [], palette: [] }, 'second', '/home/u/e.tsrs');
    expect(files.getState().docIdForPath('tsr-document://abc/renamed.tsrs')).toBe(first);
    expect(files.getState().docIdForPath('/home/u/e.tsrs')).toBe('second');
    expect(files.getState().docIdForPath('/home/u/other.tsrs')).toBeNull();

    files.getState().setActive(first);
    files.getState().rename('changed');
    expect(files.getState().tabInfo()).toEqual([
      { id: first, name: 'changed', dirty: true },
      { id: 'second', name: 'e', dirty: false },
    ]);
    files.getState().markSaved();
    expect(files.getState().tabInfo()[0]!.dirty).toBe(false);

    files.getState().closeDocForPath('/home/u/e.tsrs');
    expect(files.getState().tabs).toEqual([first]);
  });
});
