import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { fillObject, squarePath } from '../../editor/store/testing';
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import { type PointerOptions, at, toolContext } from '../testing';
import { type NodeTool, createNodeTool } from './node-tool';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const line = (points: [number, number][]): Path => ({
  subpaths: [{ closed: false, anchors: points.map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false })) }],
});

function expectNear(actual: number[], expected: number[]) {
  expected.forEach((v, i) => expect(actual[i]).toBeCloseTo(v, 9));
}

function runningObject(id: string, path: Path): DesignObject {
  return { ...fillObject(core, id, path), params: core.defaultStitchParams('running') };
}

/** A node tool over a square "sq" (0, 0)–(10, 10), selected, and a line "other" at x = 30. */
function nodeTool(objects: DesignObject[] = []) {
  const made = toolContext(core);
  const state = () => made.editor.getState();
  state().addObjects([fillObject(core, 'sq', squarePath(0, 0, 10)), runningObject('other', line([[30, 0], [30, 10]])), ...objects]);
  state().setSelection(['sq']);
  state().setTool('node');
  made.view.getState().setSnapEnabled(false);
  const tool = createNodeTool(made.context) as NodeTool;
  const path = (id = 'sq') => state().project.objects.find((o) => o.id === id)!.path;
  const anchors = (id = 'sq') => path(id).subpaths.flatMap((s) => s.anchors.map((a) => [a.p.x, a.p.y]));
  const steps = (from: [number, number], to: [number, number], o: PointerOptions = {}) => {
    tool.pointerDown(at(...from, o));
    tool.pointerMove(at((from[0] + to[0]) / 2, (from[1] + to[1]) / 2, o));
    tool.pointerMove(at(...to, o));
  };
  const drag = (from: [number, number], to: [number, number], o: PointerOptions = {}) => {
    steps(from, to, o);
    tool.pointerUp(at(...to, o));
  };
  const click = (x: number, y: number, o: PointerOptions = {}) => drag([x, y], [x, y], o);
  return { ...made, tool, state, path, anchors, steps, drag, click };
}

describe('node tool: anchor drags', () => {
  it('moves the pressed anchor in one commit, with drafts until the release', () => {
    const t = nodeTool();
    const before = t.state().past.length;
    t.steps([10, 0], [12, 1]);
    expect(t.tool.path()).toBe('node.dragging_nodes');
    expect(t.gesture.getState().drafts.get('sq')!.subpaths[0]!.anchors[1]!.p).toEqual({ x: 12, y: 1 });
    expect(t.anchors()[1]).toEqual([10, 0]);
    t.tool.pointerUp(at(12, 1));
    expect(t.anchors()).toEqual([[0, 0], [12, 1], [10, 10], [0, 10]]);
    expect(t.state().past.length).toBe(before + 1);
    expect(t.gesture.getState().drafts.size).toBe(0);
    expect(t.tool.path()).toBe('node.idle');
  });

  it('waits for 5 px of travel and commits nothing for a short press', () => {
    const t = nodeTool();
    const project = t.state().project;
    t.drag([10, 0], [10.3, 0.2]);
    expect(t.state().project).toBe(project);
  });

  it('snaps to another object anchor within 8 px with node snapping on, not with Alt', () => {
    const t = nodeTool();
    t.view.getState().setNodeSnapEnabled(true);
    t.steps([10, 0], [29.5, 0.4]);
    expect(t.gesture.getState().nodes!.snap).toEqual({ x: 30, y: 0 });
    t.tool.pointerUp(at(29.5, 0.4));
    expect(t.anchors()[1]).toEqual([30, 0]);
    // Alt held once the drag runs (on the press it would turn the anchor smooth).
    t.tool.pointerDown(at(30, 0));
    t.tool.pointerMove(at(30.2, 9.8, { alt: true }));
    t.tool.pointerUp(at(30.2, 9.8, { alt: true }));
    expectNear(t.anchors()[1]!, [30.2, 9.8]);
    // The edited object's own anchors are no targets.
    t.drag([30.2, 9.8], [0.3, 0.3]);
    expectNear(t.anchors()[1]!, [0.3, 0.3]);
  });

  it("shows the other objects' anchors as snap targets only while node snapping is on", () => {
    const t = nodeTool();
    const targets = () => t.gesture.getState().nodes!.targets;
    expect(targets()).toBeUndefined();
    t.view.getState().setNodeSnapEnabled(true);
    expect(targets()).toEqual([{ p: { x: 30, y: 0 }, smooth: false }, { p: { x: 30, y: 10 }, smooth: false }]);
    t.view.getState().setNodeSnapEnabled(false);
    expect(targets()).toBeUndefined();
  });

  it('moves every selected anchor by the pressed one’s travel', () => {
    const t = nodeTool();
    t.click(10, 0);
    t.click(10, 10, { shift: true });
    expect([...t.tool.selected].sort()).toEqual(['sq:0:1', 'sq:0:2']);
    t.drag([10, 10], [15, 10]);
    expect(t.anchors()).toEqual([[0, 0], [15, 0], [15, 10], [0, 10]]);
  });

  it('cancelling a drag commits nothing and drops the drafts', () => {
    const t = nodeTool();
    const project = t.state().project;
    t.steps([10, 0], [14, 4]);
    t.gesture.getState().clear();
    t.tool.cancel();
    t.tool.pointerUp(at(14, 4));
    expect(t.state().project).toBe(project);
    expect(t.gesture.getState().drafts.size).toBe(0);
    expect(t.gesture.getState().nodes).not.toBeNull();
  });

  it('closes an open line whose end is dropped on its other end, unless it snapped elsewhere', () => {
    const open = runningObject('open', line([[50, 0], [60, 0], [60, 10], [50, 10]]));
    const t = nodeTool([open, runningObject('mark', line([[50.5, 0.2], [45, -5]]))]);
    t.state().setSelection(['open']);
    t.drag([50, 10], [50.4, 0.5]);
    const closed = t.path('open').subpaths[0]!;
    expect([closed.closed, closed.anchors.length]).toEqual([true, 3]);

    const t2 = nodeTool([open, runningObject('mark', line([[50.5, 0.2], [45, -5]]))]);
    t2.state().setSelection(['open']);
    t2.view.getState().setNodeSnapEnabled(true);
    t2.drag([50, 10], [50.4, 0.5]);
    const snapped = t2.path('open').subpaths[0]!;
    expect(snapped.closed).toBe(false);
    expectNear([snapped.anchors[3]!.p.x, snapped.anchors[3]!.p.y], [50.5, 0.2]);
  });
});

describe('node tool: clicks, bands and commands', () => {
  it('a click on the outline inserts an anchor; inside the shape, away from it, clears the nodes', () => {
    const t = nodeTool();
    t.click(10, 0, {});
    t.click(5, 10.5, { objectId: 'sq' }); // 5 px from the bottom edge
    expect(t.anchors()).toHaveLength(5);
    expect(t.anchors()[3]).toEqual([5, 10]);
    expect([...t.tool.selected]).toEqual(['sq:0:3']);
    const past = t.state().past.length;
    t.click(5, 9, { objectId: 'sq' }); // 10 px inside
    expect(t.anchors()).toHaveLength(5);
    expect(t.state().past.length).toBe(past);
    expect(t.tool.selected.size).toBe(0);
    expect(t.state().selection).toEqual(['sq']);
  });

  it('a band selects the anchors inside; a click on empty canvas clears both selections', () => {
    const t = nodeTool();
    t.drag([-2, -2], [12, 3]);
    expect([...t.tool.selected]).toEqual(['sq:0:0', 'sq:0:1']);
    t.drag([-2, 8], [1, 12], { shift: true });
    expect([...t.tool.selected]).toEqual(['sq:0:0', 'sq:0:1', 'sq:0:3']);
    t.click(20, 20);
    expect([t.tool.selected.size, t.state().selection]).toEqual([0, []]);
  });

  it('Alt on an anchor turns it smooth and back, one commit each', () => {
    const t = nodeTool();
    const past = t.state().past.length;
    t.click(10, 0, { alt: true });
    const smooth = t.path().subpaths[0]!.anchors[1]!;
    expect(smooth.smooth).toBe(true);
    expect(smooth.hIn).not.toBeNull();
    t.click(10, 0, { alt: true });
    expect(t.path().subpaths[0]!.anchors[1]).toEqual({ p: { x: 10, y: 0 }, hIn: null, hOut: null, smooth: false });
    expect(t.state().past.length).toBe(past + 2);
  });

  it('Shift on a smooth anchor’s handle keeps both handles equally long', () => {
    const t = nodeTool();
    t.click(10, 0, { alt: true });
    const out = t.path().subpaths[0]!.anchors[1]!.hOut!;
    t.drag([out.x, out.y], [14, -2], { shift: true });
    const a = t.path().subpaths[0]!.anchors[1]!;
    expect(a.hOut).toEqual({ x: 14, y: -2 });
    expect(a.hIn).toEqual({ x: 6, y: 2 });
  });

  it('Delete removes the selected anchors, else the last pressed; a triangle keeps its three', () => {
    const t = nodeTool();
    t.click(10, 0);
    expect(t.tool.handleKey('Delete')).toBe(true);
    expect(t.anchors()).toEqual([[0, 0], [10, 10], [0, 10]]);
    expect(t.tool.selected.size).toBe(0);
    const project = t.state().project;
    t.drag([-2, -2], [12, 12]);
    t.tool.handleKey('Backspace');
    expect(t.state().project).toBe(project);
  });

  it('B opens a closed fill at its first anchor as a running line with the running defaults', () => {
    const t = nodeTool();
    expect(t.tool.handleKey('b')).toBe(true);
    const object = t.state().project.objects.find((o) => o.id === 'sq')!;
    expect(object.path.subpaths[0]!.closed).toBe(false);
    expect(object.params).toEqual(core.defaultStitchParams('running'));
    expect(t.tool.handleKey('x')).toBe(false);
  });

  it('drops node keys whose object left the selection', () => {
    const t = nodeTool();
    t.click(10, 0);
    t.state().setSelection(['other']);
    expect(t.tool.selected.size).toBe(0);
  });
});

describe('node tool: mirrored counterparts', () => {
  it('show the dragged member’s new path in their variants, and nothing snaps to them', () => {
    const t = nodeTool();
    const axis = { id: 'axis', name: 'Axis', center: { x: 0, y: 0 }, angleDeg: 0, count: 2, visible: true, locked: false };
    t.state().loadProject({ ...t.state().project, objects: [fillObject(core, 'src', squarePath(10, 5, 4))], symmetryAxes: { axis } });
    t.state().linkSymmetry('axis', ['src']);
    t.state().setSelection(['src']);
    const partners = t.state().project.objects.filter((o) => o.id !== 'src');
    expect(partners).toHaveLength(3);
    t.view.getState().setNodeSnapEnabled(true);
    // (14, 5) dragged right next to where a mirrored copy has an anchor: no snap to it.
    const mirrored = partners[0]!.path.subpaths[0]!.anchors[0]!.p;
    t.steps([14, 5], [mirrored.x - 0.3, mirrored.y]);
    const { drafts, nodes } = t.gesture.getState();
    expect(nodes!.snap).toBeNull();
    expect([...drafts.keys()].sort()).toEqual([...partners.map((o) => o.id), 'src'].sort());
    const past = t.state().past.length;
    t.tool.pointerUp(at(mirrored.x - 0.3, mirrored.y));
    expect(t.state().past.length).toBe(past + 1);
    // The registry puts the committed counterparts where the drafts showed them.
    for (const o of partners) {
      const committed = t.path(o.id).subpaths[0]!.anchors.map((a) => a.p);
      drafts.get(o.id)!.subpaths[0]!.anchors.forEach((a, i) => {
        expect(committed[i]!.x).toBeCloseTo(a.p.x, 6);
        expect(committed[i]!.y).toBeCloseTo(a.p.y, 6);
      });
    }
  });
});
