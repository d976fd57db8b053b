import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { DesignObject } from '../../model/project';
import { fillObject, squarePath } from '../../editor/store/testing';
import { at, toolContext } from '../testing';
import { KnifeTool, STRAIGHTEN_MS } from './knife-tool';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});
afterEach(() => {
  vi.useRealTimers();
});

function knife(objects: DesignObject[]) {
  const made = toolContext(core);
  made.editor.getState().addObjects(objects);
  made.editor.getState().setSelection([]);
  made.editor.getState().setTool('knife');
  const tool = new KnifeTool(made.context);
  tool.enter();
  const stroke = (points: [number, number][]) => {
    tool.pointerDown(at(...points[0]!));
    for (const p of points.slice(1)) tool.pointerMove(at(...p));
    tool.pointerUp(at(...points.at(-1)!));
  };
  const ids = () => made.editor.getState().project.objects.map((o) => o.id);
  return { ...made, tool, stroke, ids, state: () => made.editor.getState() };
}

const across: [number, number][] = [[-5, 5], [0, 5], [5, 5], [10, 5], [15, 5], [20, 5]];

describe('knife', () => {
  it('cuts only the upper of two overlapping unselected shapes, in one undo step', () => {
    const t = knife([fillObject(core, 'lower', squarePath(0, 0, 10)), fillObject(core, 'upper', squarePath(2, 2, 10))]);
    const before = t.state().past.length;
    t.stroke(across);
    expect(t.ids()[0]).toBe('lower');
    expect(t.ids()).not.toContain('upper');
    expect(t.ids()).toHaveLength(3);
    expect(t.state().past.length).toBe(before + 1);
  });

  it('prefers the selected shape over the upper one', () => {
    const t = knife([fillObject(core, 'lower', squarePath(0, 0, 10)), fillObject(core, 'upper', squarePath(2, 2, 10))]);
    t.state().setSelection(['lower']);
    t.stroke(across);
    expect(t.ids()).toContain('upper');
    expect(t.ids()).not.toContain('lower');
  });

  it('cuts straight between two clicks, with a preview line after the first', () => {
    const t = knife([fillObject(core, 'a', squarePath(0, 0, 10))]);
    t.stroke([[-5, 5]]);
    t.tool.pointerMove(at(8, 5));
    expect(t.gesture.getState().polyline).toEqual([{ x: -5, y: 5 }, { x: 8, y: 5 }]);
    t.stroke([[15, 5]]);
    expect(t.ids()).toHaveLength(2);
    expect(t.gesture.getState().polyline).toBeNull();
  });

  it('says the cut must cross when it cuts nothing, and Escape forgets a first click', () => {
    const t = knife([fillObject(core, 'a', squarePath(0, 0, 10))]);
    t.stroke([[20, 20], [23, 23], [26, 26]]);
    expect(t.gesture.getState().hint?.key).toBe('knife.needCross');
    t.stroke([[-5, 5]]);
    t.tool.cancel();
    t.stroke([[15, 5]]); // a new first click, not a cut
    expect(t.ids()).toEqual(['a']);
  });

  it('turns the stroke straight when held still, from the first point to where it rested', () => {
    vi.useFakeTimers();
    const t = knife([fillObject(core, 'a', squarePath(0, 0, 10))]);
    t.tool.pointerDown(at(-5, 2));
    t.tool.pointerMove(at(5, 20)); // a wide detour a straight cut leaves out
    t.tool.pointerMove(at(15, 8));
    vi.advanceTimersByTime(STRAIGHTEN_MS);
    expect(t.gesture.getState().polyline).toEqual([{ x: -5, y: 2 }, { x: 15, y: 8 }]);
    expect(t.gesture.getState().hint?.key).toBe('knife.straight');
    t.tool.pointerMove(at(16, 8));
    t.tool.pointerUp(at(16, 8));
    expect(t.ids()).toHaveLength(2);
  });

  it('cuts every shown object along a picked path when armed, and stays armed when it cuts none', () => {
    const blade: DesignObject = {
      ...fillObject(core, 'blade', { subpaths: [{ closed: false, anchors: [[-5, 5], [40, 5]].map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false })) }] }),
      locked: true,
    };
    const far: DesignObject = { ...fillObject(core, 'far', { subpaths: [{ closed: false, anchors: [[50, 50], [60, 60]].map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false })) }] }) };
    const t = knife([fillObject(core, 'a', squarePath(0, 0, 10)), fillObject(core, 'b', squarePath(20, 0, 10)), blade, far]);
    t.view.getState().setPendingKnifePath(true);
    t.tool.pointerDown(at(50, 50, { objectId: 'far' }));
    expect(t.view.getState().knifePathError).toBe('editor.knifePath.noCut');
    expect(t.view.getState().pendingKnifePath).toBe(true);
    t.tool.pointerDown(at(0, 5, { objectId: 'blade' }));
    t.tool.pointerUp(at(0, 5));
    expect(t.ids().filter((id) => id !== 'blade' && id !== 'far')).toHaveLength(4);
    expect(t.view.getState().pendingKnifePath).toBe(false);
    expect(t.gesture.getState().hint).toMatchObject({ key: 'editor.knifePath.doneMany', params: { n: 2 } });
  });
});
