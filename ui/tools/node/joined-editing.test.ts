import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import type { SymmetryAxis, SymmetryLink } from '../../engine/operations/files';
import { readCoreWasm } from '../../engine/testing';
import { fillObject } from '../../editor/store/testing';
import type { Path } from '../../model/path';
import { type PointerOptions, at, toolContext } from '../testing';
import { type NodeTool, createNodeTool } from './node-tool';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const axis: SymmetryAxis = { id: 'axis', name: 'Axis', center: { x: 0, y: 0 }, angleDeg: 0, count: 2, visible: true, locked: false };
const polygon = (points: [number, number][]): Path => ({
  subpaths: [{ closed: true, anchors: points.map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false })) }],
});

/**
 * A rectangle (0, 0)–(20, 10) in region 0 (between the rays at 0° and 90°)
 * of a two-line axis, joined into one shape over all four regions. Its
 * edges on the rays are the region's boundary: only the corner (20, 10) is
 * a node to edit.
 */
function joinedTool() {
  const made = toolContext(core);
  const state = () => made.editor.getState();
  const source = fillObject(core, 'src', polygon([[0, 0], [20, 0], [20, 10], [0, 10]]));
  const plain = fillObject(core, 'plain', polygon([[40, 40], [50, 40], [50, 50]]));
  const project = { ...state().project, objects: [source, plain], symmetryAxes: { axis } };
  state().loadProject(core.createJoinedSymmetry(project, 'axis', ['src'], 0));
  const linkId = Object.keys(state().project.symmetryLinks ?? {})[0]!;
  const members = () => state().project.objects.filter((o) => o.symmetry?.linkId === linkId);
  state().setSelection(members().map((o) => o.id));
  state().setTool('node');
  made.view.getState().setSnapEnabled(false);
  const tool = createNodeTool(made.context) as NodeTool;
  const link = () => state().project.symmetryLinks![linkId] as SymmetryLink;
  const sourcePoints = () =>
    ((link().joined as { source: { path: Path } }).source.path.subpaths[0]!.anchors).map((a) => [a.p.x, a.p.y]);
  const box = () => {
    const xs = members().flatMap((o) => o.path.subpaths.flatMap((s) => s.anchors.map((a) => a.p.x)));
    const ys = members().flatMap((o) => o.path.subpaths.flatMap((s) => s.anchors.map((a) => a.p.y)));
    return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
  };
  const steps = (from: [number, number], to: [number, number], o: PointerOptions = {}) => {
    tool.pointerDown(at(...from, o));
    tool.pointerMove(at((from[0] + to[0]) / 2, (from[1] + to[1]) / 2, o));
    tool.pointerMove(at(...to, o));
  };
  const drag = (from: [number, number], to: [number, number], o: PointerOptions = {}) => {
    steps(from, to, o);
    tool.pointerUp(at(...to, o));
  };
  return { ...made, tool, state, linkId, link, members, sourcePoints, box, steps, drag };
}

describe('node editing of a joined symmetry shape', () => {
  it('shows the source once per covered variant, with the boundary nodes and segments left out', () => {
    const t = joinedTool();
    const shown = t.gesture.getState().joinedNodes!;
    expect(shown.objects.map((o) => o.id)).toEqual([0, 1, 2, 3].map((v) => `${t.linkId}/joined-node/${v}`));
    for (const o of shown.objects) {
      expect([...o.hidden].sort()).toEqual(['0:0', '0:1', '0:3']);
      expect([...o.construction].sort()).toEqual(['0:0', '0:3']);
    }
    // The mirror across the x axis shows the free corner at (20, −10).
    const mirrored = shown.objects.find((o) => o.path.subpaths[0]!.anchors[2]!.p.y < 0 && o.path.subpaths[0]!.anchors[2]!.p.x > 0)!;
    expect(mirrored.path.subpaths[0]!.anchors[2]!.p).toEqual({ x: 20, y: -10 });
    // Ordinary node editing leaves the members alone.
    expect(t.gesture.getState().nodes!.objects).toEqual([]);
  });

  it.each([
    ['in the source frame', [20, 10], [25, 15]],
    ['in a mirrored variant, carried back through its transform', [20, -10], [25, -15]],
    ['in a turned variant', [-20, -10], [-25, -15]],
  ] as const)('drags the free node %s, previewing the draft and committing one undo step that changes every variant', (_name, from, to) => {
    const t = joinedTool();
    const before = t.state().past.length;
    t.steps([...from], [...to]);
    expect(t.tool.path()).toBe('node.joined_dragging');
    expect(t.view.getState().canvasBusy).toBe(true);
    expect(t.gesture.getState().joinedDraft!.path.subpaths[0]!.anchors[2]!.p).toEqual({ x: 25, y: 15 });
    expect(t.sourcePoints()[2]).toEqual([20, 10]);
    t.tool.pointerUp(at(to[0], to[1]));
    expect(t.state().past.length).toBe(before + 1);
    expect(t.sourcePoints()[2]).toEqual([25, 15]);
    expect(t.box()).toEqual([-25, -15, 25, 15]);
    expect(t.gesture.getState().joinedDraft).toBeNull();
    expect(t.view.getState().canvasBusy).toBe(false);
  });

  it.each([
    ['Escape', (t: ReturnType<typeof joinedTool>) => t.tool.cancel()],
    ['a change of the project', (t: ReturnType<typeof joinedTool>) => t.state().setObjectPath('plain', polygon([[40, 40], [60, 40], [60, 60]]))],
  ])('drops a drag on %s without a commit', (name, interrupt) => {
    const t = joinedTool();
    const before = t.state().past.length;
    t.steps([20, 10], [25, 15]);
    interrupt(t);
    expect(t.tool.path()).toBe('node.idle');
    t.tool.pointerUp(at(25, 15));
    expect(t.state().past.length).toBe(name === 'Escape' ? before : before + 1);
    expect(t.sourcePoints()[2]).toEqual([20, 10]);
    expect(t.gesture.getState().joinedDraft).toBeNull();
  });

  it('snaps the dragged node to an anchor outside the link, not with Alt', () => {
    const t = joinedTool();
    t.view.getState().setNodeSnapEnabled(true);
    t.drag([20, 10], [39.5, 40.4]);
    expect(t.sourcePoints()[2]).toEqual([40, 40]);
    t.tool.pointerDown(at(40, 40));
    t.tool.pointerMove(at(42, 42, { alt: true }));
    t.tool.pointerMove(at(44.5, 44.4, { alt: true }));
    t.tool.pointerUp(at(44.5, 44.4, { alt: true }));
    expect(t.sourcePoints()[2]![0]).toBeCloseTo(44.5, 9);
    expect(t.sourcePoints()[2]![1]).toBeCloseTo(44.4, 9);
  });

  it('inserts a node by a click on a free segment and selects it, but not on the boundary', () => {
    const t = joinedTool();
    const before = t.state().past.length;
    // The press lands on the member the boundary segment lies in.
    t.drag([10, 0], [10, 0], { objectId: t.members()[0]!.id });
    expect(t.sourcePoints()).toHaveLength(4);
    expect(t.state().past.length).toBe(before);
    t.drag([20, 5], [20, 5]);
    expect(t.state().past.length).toBe(before + 1);
    expect(t.sourcePoints()).toHaveLength(5);
    expect(t.sourcePoints()[2]![0]).toBeCloseTo(20, 9);
    expect(t.sourcePoints()[2]![1]).toBeCloseTo(5, 9);
    expect([...t.gesture.getState().joinedNodes!.selected]).toEqual([`${t.linkId}/joined-node/0:0:2`]);
  });

  it('keeps Shift selections within one variant, and turns a node smooth by an Alt press in one commit', () => {
    const t = joinedTool();
    const key = (variant: number, idx = 2) => `${t.linkId}/joined-node/${variant}:0:${idx}`;
    t.drag([20, 5], [20, 5]);
    t.tool.pointerDown(at(20, 10, { shift: true }));
    t.tool.pointerUp(at(20, 10, { shift: true }));
    expect([...t.gesture.getState().joinedNodes!.selected].sort()).toEqual([key(0), key(0, 3)]);
    // A node of the mirrored variant starts a selection of its own.
    t.tool.pointerDown(at(20, -10, { shift: true }));
    t.tool.pointerUp(at(20, -10, { shift: true }));
    expect([...t.gesture.getState().joinedNodes!.selected]).toEqual([key(2, 3)]);

    const before = t.state().past.length;
    t.tool.pointerDown(at(20, 10, { alt: true }));
    t.tool.pointerUp(at(20, 10, { alt: true }));
    expect(t.state().past.length).toBe(before + 1);
    expect((t.link().joined as { source: { path: Path } }).source.path.subpaths[0]!.anchors[3]!.smooth).toBe(true);
  });

  it('selects nodes of one link by a band and deletes them with Delete in one commit', () => {
    const t = joinedTool();
    t.drag([20, 5], [20, 5]);
    t.tool.pointerDown(at(-1, -1));
    t.tool.pointerMove(at(30, 30));
    t.tool.pointerUp(at(30, 30));
    const selected = [...t.gesture.getState().joinedNodes!.selected];
    expect(selected.map((k) => k.slice(t.linkId.length))).toEqual(['/joined-node/0:0:2', '/joined-node/0:0:3']);
    const before = t.state().past.length;
    expect(t.tool.handleKey('Delete')).toBe(true);
    expect(t.state().past.length).toBe(before + 1);
    expect(t.sourcePoints()).toHaveLength(3);
  });
});
