import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { EditorStore } from '../../editor/store/editor-store';
import { fillObject, squarePath, testEditor, testEnv } from '../../editor/store/testing';
import { gridForm } from './grid-form';

let core: Core;
let editor: EditorStore;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const state = () => editor.getState();
const form = (count: number, spacingMm: number) => gridForm((request) => state().selectionGrid(request), count, spacingMm);
const hoop = (side: number) => state().setHoop({ name: `${side} mm`, widthMm: side, heightMm: side });

beforeEach(() => {
  ({ editor } = testEditor(testEnv(core)));
  // A running square stitches along its outline: its stitched extent is its 20 mm path.
  state().addObjects([
    { ...fillObject(core, 'motif', squarePath(0, 0, 20)), params: core.defaultStitchParams('running') },
    { ...fillObject(core, 'pinned', squarePath(40, 0, 20)), params: core.defaultStitchParams('running'), locked: true },
  ]);
  state().setSelection(['motif']);
});

describe('the grid dialog’s count', () => {
  // 20 mm pieces 10 mm apart: a 100 mm hoop holds 3 × 3, a 60 mm hoop 2 × 2, a 30 mm hoop one.
  it.each([
    ['stays when the hoop holds more', 100, 6, { count: 6, maximum: 9, canApply: true }],
    ['is lowered from 6 to 4 when only 4 fit', 60, 6, { count: 4, maximum: 4, canApply: true }],
    ['is lowered to the one piece that fits, which is no grid', 30, 6, { count: 1, maximum: 1, canApply: false }],
    ['stays when not even one piece fits', 15, 6, { count: 6, maximum: 0, canApply: false }],
  ] as const)('%s', (_, side, count, expected) => {
    hoop(side);
    expect(form(count, 10)).toMatchObject({ items: 1, ...expected });
  });

  it('lays out the held count, with the grid’s size', () => {
    hoop(60);
    const { layout } = form(6, 10);
    expect(layout).toMatchObject({ count: 4, maxCount: 4, cols: 2, rows: 2, widthMm: 50, heightMm: 50 });
  });

  it('counts only unlocked selected objects: a locked one alone gives nothing to duplicate', () => {
    state().setSelection(['pinned']);
    expect(form(6, 10)).toMatchObject({ items: 0, layout: null, canApply: false });
    state().setSelection(['pinned', 'motif']);
    expect(form(6, 10).items).toBe(1);
  });
});
