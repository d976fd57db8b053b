import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { SymmetryLink } from '../../engine/operations/files';
import { at, toolContext } from '../testing';
import { PenTool } from '../pen/pen-tool';
import { FreehandTool } from './freehand-tool';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

/** Pointer samples every 0.3 mm along the corners. */
function samples(...corners: [number, number][]): [number, number][] {
  const out: [number, number][] = [corners[0]!];
  for (let i = 1; i < corners.length; i++) {
    const [ax, ay] = corners[i - 1]!;
    const [bx, by] = corners[i]!;
    const steps = Math.max(1, Math.ceil(Math.hypot(bx - ax, by - ay) / 0.3));
    for (let s = 1; s <= steps; s++) out.push([ax + ((bx - ax) * s) / steps, ay + ((by - ay) * s) / steps]);
  }
  return out;
}

// Drawing into region 0 of two mirror lines through the hoop centre: the quarter x ≥ 0, y ≥ 0.
function joinedTab() {
  const made = toolContext(core);
  const editor = made.editor.getState();
  editor.addSymmetryAxis('Axis');
  const axisId = Object.keys(made.editor.getState().project.symmetryAxes!)[0]!;
  made.editor.getState().editSymmetryAxis(axisId, { count: 2, center: { x: 0, y: 0 }, angleDeg: 0 });
  made.view.getState().setSymmetryView(made.editor.getState().activeTabId, { axisId, enabled: false, joined: true, sector: 0 });
  const undoSteps = () => made.editor.getState().past.length;
  const links = () => Object.values(made.editor.getState().project.symmetryLinks ?? {}) as SymmetryLink[];
  return { ...made, axisId, undoSteps, links };
}

function freehandIn(t: ReturnType<typeof joinedTab>) {
  t.editor.getState().setTool('freehand');
  const frames: (() => void)[] = [];
  const tool = new FreehandTool(t.context, (run) => frames.push(run), () => 0);
  tool.enter();
  const press = (points: [number, number][]) => {
    tool.pointerDown(at(...points[0]!));
    for (const [x, y] of points.slice(1)) {
      tool.pointerMove(at(x, y));
      frames.splice(0).forEach((run) => run());
    }
  };
  const stroke = (points: [number, number][]) => {
    press(points);
    tool.pointerUp(at(...points.at(-1)!));
  };
  return { tool, press, stroke };
}

const OUT_AND_BACK = samples([-5, 5], [10, 12], [-5, 20]);

describe('drawing into a joined symmetry region', () => {
  it('adds a running stroke from outside and back out as one joined area in one undo step', () => {
    const t = joinedTab();
    const { stroke } = freehandIn(t);
    const before = t.undoSteps();
    stroke(OUT_AND_BACK);
    expect(t.undoSteps()).toBe(before + 1);
    const [link] = t.links();
    expect(link).toMatchObject({ axisId: t.axisId, joined: { sector: 0 } });
    const source = link!.joined!.source as { path: { subpaths: { closed: boolean }[] } };
    expect(source.path.subpaths.map((s) => s.closed)).toEqual([true]);
    const members = t.editor.getState().project.objects;
    expect(members.length).toBeGreaterThan(0);
    for (const o of members) {
      expect(o.symmetry?.linkId).toBe(link!.id);
      expect(o.params.mode).toBe('fill');
    }
  });

  it('keeps a satin stroke from outside and back out an open line, and a stroke inside open', () => {
    const t = joinedTab();
    t.view.getState().setFreehandStitch('satin');
    freehandIn(t).stroke(OUT_AND_BACK);
    t.view.getState().setFreehandStitch('running');
    freehandIn(t).stroke(samples([5, 10], [8, 13], [12, 13], [15, 10]));
    const sources = t.links().map((l) => (l.joined!.source as { path: { subpaths: { closed: boolean }[] } }).path.subpaths[0]!.closed);
    expect(sources).toEqual([false, false]);
  });

  it('shows the draft while the stroke runs and drops it at the release and on cancel', () => {
    const t = joinedTab();
    const { tool, press } = freehandIn(t);
    press(OUT_AND_BACK);
    const draft = t.gesture.getState().joinedDraft;
    expect(draft?.path.subpaths[0]?.closed).toBe(true);
    expect(t.gesture.getState().freehand?.closed).toBe(true);
    tool.cancel();
    expect(t.gesture.getState().joinedDraft).toBeNull();
    expect(t.editor.getState().project.objects).toHaveLength(0);
    press(OUT_AND_BACK);
    tool.pointerUp(at(-5, 20));
    expect(t.gesture.getState().joinedDraft).toBeNull();
  });

  it('finishes a pen path at the release that closes it through the region, with points near a line put on it', () => {
    const t = joinedTab();
    t.editor.getState().setTool('pen');
    const pen = new PenTool(t.context);
    pen.enter();
    const click = (x: number, y: number) => {
      pen.pointerDown(at(x, y));
      pen.pointerUp(at(x, y));
    };
    click(0.3, 4); // 3 px from the line x = 0: onto it
    click(3, 0.8); // 8 px from the line y = 0: kept
    const placed = t.gesture.getState().pen!.anchors.map((a) => [a.p.x, a.p.y]).flat();
    [0, 4, 3, 0.8].forEach((v, i) => expect(placed[i]).toBeCloseTo(v, 9));
    pen.cancel();

    click(-5, 4);
    click(12, 10);
    expect(t.links()).toHaveLength(0);
    expect(t.gesture.getState().joinedDraft).not.toBeNull();
    const before = t.undoSteps();
    click(-5, 18);
    expect(t.undoSteps()).toBe(before + 1);
    const [link] = t.links();
    const path = (link!.joined!.source as { path: { subpaths: { closed: boolean }[] } }).path;
    expect(path.subpaths.map((s) => s.closed)).toEqual([true]);
    expect(t.editor.getState().activeTool).toBe('select');
    expect(t.gesture.getState().joinedDraft).toBeNull();
  });
});
