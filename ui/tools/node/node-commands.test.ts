import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { fillObject, squarePath } from '../../editor/store/testing';
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import { toolContext } from '../testing';
import type { CoverGap } from './cover-gaps';
import {
  connectNodesCommand,
  connectablePair,
  coverGapTarget,
  setStartCommand,
  startTarget,
  toggleCoverGapCommand,
} from './node-commands';
import { type NodeTool, createNodeTool } from './node-tool';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const line = (...points: [number, number][]): Path => ({
  subpaths: [{ closed: false, anchors: points.map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false })) }],
});
const ring = (n: number): Path => ({
  subpaths: [{ closed: true, anchors: Array.from({ length: n }, (_, i) => ({ p: { x: 10 * Math.cos(i), y: 10 * Math.sin(i) }, hIn: null, hOut: null, smooth: false })) }],
});
const withParams = (o: DesignObject, params: StitchParams): DesignObject => ({ ...o, params });

/** A node tool over the objects, all selected, with the node keys chosen. */
function setup(objects: DesignObject[], keys: string[] = []) {
  const made = toolContext(core);
  const state = () => made.editor.getState();
  state().addObjects(objects);
  state().setSelection(objects.map((o) => o.id));
  state().setTool('node');
  const tool = createNodeTool(made.context) as NodeTool;
  tool.setSelected(new Set(keys));
  const object = (id: string) => state().project.objects.find((o) => o.id === id);
  return { ...made, tool, state, object };
}

const running = (id: string, path: Path) => withParams(fillObject(core, id, path), core.defaultStitchParams('running'));
const applique = (id: string, path: Path, gaps?: readonly CoverGap[]) =>
  withParams(fillObject(core, id, path), { ...core.defaultStitchParams('applique'), ...(gaps ? { coverGaps: gaps } : {}) } as StitchParams);

describe('connect nodes', () => {
  it('joins two open lines’ ends into one object in one undo step and clears the node selection', () => {
    const t = setup([running('a', line([0, 0], [10, 0])), running('b', line([20, 5], [12, 0]))], ['a:0:1', 'b:0:1']);
    expect(connectablePair(t.tool)).toEqual(['a:0:1', 'b:0:1']);
    const past = t.state().past.length;
    connectNodesCommand(t.tool);
    expect(t.object('b')).toBeUndefined();
    const joined = t.object('a')!.path.subpaths;
    expect(joined).toHaveLength(1);
    expect(joined[0]!.anchors.map((a) => [a.p.x, a.p.y])).toEqual([[0, 0], [10, 0], [12, 0], [20, 5]]);
    expect(t.state().past.length).toBe(past + 1);
    expect(t.tool.selected.size).toBe(0);
    t.state().undo();
    expect(t.state().project.objects.map((o) => o.id)).toEqual(['a', 'b']);
  });

  it('is not available for a pair the store would refuse, and then changes nothing', () => {
    const cases: [string, DesignObject[], string[]][] = [
      ['the ends of a two-anchor line', [running('a', line([0, 0], [10, 0]))], ['a:0:0', 'a:0:1']],
      ['an inner anchor', [running('a', line([0, 0], [5, 5], [10, 0])), running('b', line([20, 0], [30, 0]))], ['a:0:1', 'b:0:0']],
      ['a closed shape', [fillObject(core, 'sq', squarePath(0, 0, 10)), running('b', line([20, 0], [30, 0]))], ['sq:0:0', 'b:0:0']],
      ['one node', [running('a', line([0, 0], [5, 5], [10, 0]))], ['a:0:0']],
    ];
    for (const [what, objects, keys] of cases) {
      const t = setup(objects, keys);
      const project = t.state().project;
      expect(connectablePair(t.tool), what).toBeNull();
      connectNodesCommand(t.tool);
      expect(t.state().project, what).toBe(project);
      expect(t.tool.selected.size, what).toBe(keys.length);
    }
  });

  it('closes a three-anchor line whose two ends are chosen', () => {
    const t = setup([running('a', line([0, 0], [5, 5], [10, 0]))], ['a:0:0', 'a:0:2']);
    connectNodesCommand(t.tool);
    expect(t.object('a')!.path.subpaths[0]!.closed).toBe(true);
  });
});

describe('set start point', () => {
  it('starts a closed shape at the chosen anchor, locks the start, and forgets the renumbered keys', () => {
    const t = setup([fillObject(core, 'sq', squarePath(0, 0, 10))], ['sq:0:2']);
    expect(startTarget(t.tool)).toEqual({ id: 'sq', sub: 0, idx: 2 });
    const past = t.state().past.length;
    setStartCommand(t.tool);
    const object = t.object('sq')!;
    expect(object.path.subpaths[0]!.anchors[0]!.p).toEqual({ x: 10, y: 10 });
    expect(object.startLocked).toBeTruthy();
    expect(t.state().past.length).toBe(past + 1);
    expect(t.tool.selected.size).toBe(0);
  });

  it('is not offered for two nodes or an anchor the rules leave out', () => {
    expect(startTarget(setup([fillObject(core, 'sq', squarePath(0, 0, 10))], ['sq:0:1', 'sq:0:2']).tool)).toBeNull();
    expect(startTarget(setup([running('a', line([0, 0], [5, 5], [10, 0]))], ['a:0:1']).tool)).toBeNull();
  });
});

describe('cover gap', () => {
  it('adds the gap the run marks, then removes exactly that gap again', () => {
    const other = { sub: 0, from: 6, to: 7 };
    const t = setup([applique('ap', ring(10), [other])], ['ap:0:9', 'ap:0:0', 'ap:0:1']);
    expect(coverGapTarget(t.tool)).toEqual({ id: 'ap', gap: { sub: 0, from: 9, to: 1 }, active: false });
    const past = t.state().past.length;
    toggleCoverGapCommand(t.tool);
    const params = () => t.object('ap')!.params as { coverGaps?: unknown };
    expect(params().coverGaps).toEqual([other, { sub: 0, from: 9, to: 1 }]);
    expect(coverGapTarget(t.tool)!.active).toBe(true);
    // Both gaps are marked on the outline, the new one over anchors 9, 0 and 1.
    const marks = t.gesture.getState().nodes!.gapMarks.get('ap')!;
    expect(marks.map((m) => m.subpaths[0]!.anchors.length)).toEqual([2, 3]);
    toggleCoverGapCommand(t.tool);
    expect(params().coverGaps).toEqual([other]);
    expect(t.state().past.length).toBe(past + 2);
  });

  it('marks none across two objects or on a fill', () => {
    expect(coverGapTarget(setup([applique('p', ring(6)), applique('q', ring(6))], ['p:0:1', 'q:0:2']).tool)).toBeNull();
    expect(coverGapTarget(setup([fillObject(core, 'f', ring(6))], ['f:0:1', 'f:0:2']).tool)).toBeNull();
  });
});
