import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { StitchFileStore } from '../../stitch-files/stitch-file-store';
import type { DesignObject } from '../../model/project';
import type { EditorEnv } from '../store/editor-env';
import type { EditorStore } from '../store/editor-store';
import type { TabRouter } from '../store/tab-router';
import { fillObject, squarePath, testEditor, testEnv } from '../store/testing';
import { createViewStore, type ViewStore } from '../view-store';
import { type ArrangementStrips, createArrangementStrips, linearStatus, spreadStatus } from './arrangement-strips';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

let env: EditorEnv;
let editor: EditorStore;
let view: ViewStore;
let stitchFiles: StitchFileStore;
let tabs: TabRouter;
let strips: ArrangementStrips;
let endContourTool: () => void;
const state = () => editor.getState();
const linear = () => strips.linear.getState();
const spread = () => strips.spread.getState();
const leftOf = (id: string) => Math.min(...state().project.objects.find((o) => o.id === id)!.path.subpaths[0]!.anchors.map((a) => a.p.x));

// Squares of 2 mm whose centres are `centres` along x.
function squaresAt(centres: readonly number[], prefix = 's'): DesignObject[] {
  return centres.map((x, i) => fillObject(core, `${prefix}${i}`, squarePath(x - 1, -1, 2)));
}

beforeEach(() => {
  env = testEnv(core);
  ({ editor, stitchFiles, tabs } = testEditor(env));
  view = createViewStore(() => ({ enabled: false, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: true, offsetMm: { x: 0, y: 0 } }));
  endContourTool = vi.fn();
  strips = createArrangementStrips({ editor, view, tabs, env, endContourTool });
});

describe('the arrangement strip', () => {
  beforeEach(() => {
    state().addObjects(squaresAt([0, 10]));
    state().setSelection(['s0']);
  });

  it('opens over the select tool with the default spec, ending the contour tool and the pick modes', () => {
    state().setTool('pen');
    view.getState().setPendingRadialPick({ ids: ['s0'] });
    linear().open();
    expect([linear().active, linear().session, linear().spec]).toEqual([true, 1, { countX: 2, countY: 1, gapX: 0, gapY: 0 }]);
    expect(state().activeTool).toBe('select');
    expect(view.getState().pendingRadialPick).toBeNull();
    expect(view.getState().userView).toBe(true);
    expect(endContourTool).toHaveBeenCalled();
  });

  it('previews what is typed, ignores what is no number, and arranges in one step', () => {
    linear().open();
    linear().setField('countX', 3, false);
    linear().setField('gapX', Number.NaN, false);
    expect(linear().preview()!.spec).toEqual({ countX: 3, countY: 1, gapX: 0, gapY: 0 });
    expect(linearStatus(linear().preview())).toEqual({ key: 'linear.summary', params: { n: 3, w: 6, h: 2 } });
    linear().setField('countX', 3, true);
    expect([linear().spec.countX, linear().draft]).toEqual([3, {}]);
    const steps = state().past.length;
    linear().apply();
    expect(linear().active).toBe(false);
    expect(state().project.objects.length).toBe(4);
    expect(state().past.length).toBe(steps + 1);
  });

  it.each<[string, number, number, number]>([
    ['600 positions', 3, 200, 0],
    ['a gap of 1001 mm', 2, 1, 1001],
  ])('shows the limit for %s', (_name, countX, countY, gapX) => {
    linear().open();
    linear().setField('countX', countX, false);
    linear().setField('countY', countY, false);
    linear().setField('gapX', gapX, false);
    expect(linear().preview()).toBeNull();
    expect(linearStatus(linear().preview())).toEqual({ key: 'linear.limit', params: { n: 500 } });
    linear().apply();
    expect(state().project.objects.length).toBe(2);
  });

  it('allows 2 × 250 positions, but not 101 positions of 100 objects', () => {
    linear().open();
    linear().setField('countY', 250, true);
    expect(linear().preview()!.layout.offsets.length).toBe(500);
    linear().close();
    state().addObjects(squaresAt(Array.from({ length: 98 }, (_, i) => i * 0.1), 'm'));
    state().selectAll();
    linear().open();
    linear().setField('countX', 101, true);
    expect(linear().preview()).toBeNull();
  });

  it.each<[string, () => void]>([
    ['the selection changes', () => state().setSelection(['s1'])],
    ['the tool changes', () => state().setTool('pen')],
    ['the project changes', () => state().updateObject('s1', { name: 'other' })],
    ['a stitch-file tab comes to the front', () => stitchFiles.getState().openDoc({ name: 'x', sourceFormat: 'dst', blocks: [], palette: [] })],
  ])('closes when %s', (_name, change) => {
    linear().open();
    change();
    expect(linear().active).toBe(false);
  });

  it('does not open while a stitch-file tab is in front, nor for a selection of nothing to arrange', () => {
    state().setSelection([]);
    linear().open();
    expect(linear().active).toBe(false);
    state().setSelection(['s0']);
    stitchFiles.getState().openDoc({ name: 'x', sourceFormat: 'dst', blocks: [], palette: [] });
    linear().open();
    expect(linear().active).toBe(false);
  });

  it('gives way to the spread strip, and the spread strip to it', () => {
    linear().open();
    spread().open();
    expect([linear().active, spread().active]).toEqual([false, true]);
    linear().open();
    expect([linear().active, spread().active]).toEqual([true, false]);
  });
});

describe('the spread strip', () => {
  it('moves two units 10 mm either side of the centre 10 mm further out at 100 %', () => {
    state().addObjects(squaresAt([-10, 10]));
    spread().open();
    expect(spreadStatus(spread().source!)[0]).toEqual({ key: 'spread.units', params: { n: 2 } });
    spread().setPercent(100, false);
    expect(spread().preview()!.deltas).toEqual({ s0: { x: -10, y: 0 }, s1: { x: 10, y: 0 } });
    spread().setPercent(100, true);
    spread().apply();
    expect([leftOf('s0'), leftOf('s1')]).toEqual([-21, 19]);
    expect(spread().active).toBe(false);
  });

  it('spaces five units evenly further apart', () => {
    state().addObjects(squaresAt([-20, -10, 0, 10, 20]));
    state().spreadObjects(50);
    expect([0, 1, 2, 3, 4].map((i) => leftOf(`s${i}`) + 1)).toEqual([-30, -15, 0, 15, 30]);
    expect(state().past.length).toBe(2);
  });

  it('holds a percentage to what the units allow and rounds it', () => {
    state().addObjects(squaresAt([-100, 100]));
    spread().open();
    const { maxPercent } = spread().source!;
    expect(maxPercent).toBeLessThan(500);
    spread().setPercent(1e6, false);
    expect(spread().draft).toBe(maxPercent);
    spread().setPercent(2.6, true);
    expect([spread().percent, spread().draft]).toEqual([3, null]);
    expect(spreadStatus(spread().source!)).toContainEqual({ key: 'spread.limit', params: { n: maxPercent } });
  });

  it.each<[string, () => DesignObject[], string]>([
    ['one group', () => squaresAt([-10, 10]).map((o) => ({ ...o, groupId: 'g' })), 'spread.tooFew'],
    ['two stacked copies', () => squaresAt([5, 5]), 'spread.coincident'],
  ])('%s cannot spread', (_name, objects, key) => {
    state().addObjects(objects());
    spread().open();
    expect(spreadStatus(spread().source!)[0]!.key).toBe(key);
    spread().setPercent(100, true);
    const before = state().project;
    spread().apply();
    expect(state().project).toBe(before);
  });

  it('skips a group with a locked member, by its name, and spreads the rest', () => {
    const objects = squaresAt([-10, 0, 10]);
    state().addObjects([{ ...objects[0]!, groupId: 'g', locked: true }, { ...objects[1]!, groupId: 'g' }, objects[2]!]);
    state().renameGroup('g', 'Leaves');
    state().addObjects(squaresAt([30], 'x'));
    state().setSelection([]);
    spread().open();
    expect(spreadStatus(spread().source!)).toContainEqual({ key: 'spread.skipped', params: { names: 'Leaves' } });
    spread().setPercent(100, true);
    spread().apply();
    expect([leftOf('s0'), leftOf('s1'), leftOf('s2'), leftOf('x0')]).toEqual([-11, -1, 9 - 10, 29 + 10]);
  });
});
