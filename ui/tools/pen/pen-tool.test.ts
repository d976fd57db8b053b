import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { at, toolContext } from '../testing';
import { PenTool } from './pen-tool';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function pen() {
  const made = toolContext(core);
  made.editor.getState().setTool('pen');
  const tool = new PenTool(made.context);
  tool.enter();
  const click = (x: number, y: number) => {
    tool.pointerDown(at(x, y));
    tool.pointerUp(at(x, y));
  };
  const anchors = () => made.gesture.getState().pen?.anchors.map((a) => [a.p.x, a.p.y]) ?? null;
  return { ...made, tool, click, anchors, state: () => made.editor.getState() };
}

describe('pen', () => {
  it('closes the path with a click near the first anchor once it has three', () => {
    const t = pen();
    t.click(5, 5);
    t.click(20, 5);
    t.click(5.5, 5.3); // within 8 px of the first anchor, but only two anchors yet
    expect(t.anchors()).toEqual([[5, 5], [20, 5], [5.5, 5.3]]);
    t.click(5.6, 5.2);
    const [object] = t.state().project.objects;
    expect(object!.path.subpaths[0]!.closed).toBe(true);
    expect(object!.path.subpaths[0]!.anchors).toHaveLength(3);
    expect([object!.name, object!.params.mode]).toEqual(['Path 1', 'fill']);
    expect(t.state().activeTool).toBe('select');
    expect(t.state().past).toHaveLength(1);
    expect(t.gesture.getState().pen).toBeNull();
    expect(t.localUndo.getState().scope).toBeNull();
  });

  it('pulls smooth handles out of an anchor dragged more than 4 px, mirrored through it', () => {
    const t = pen();
    t.tool.pointerDown(at(10, 10));
    t.tool.pointerMove(at(10.3, 10)); // 3 px: still a corner
    expect(t.gesture.getState().pen!.anchors[0]!.smooth).toBe(false);
    t.tool.pointerMove(at(14, 13));
    t.tool.pointerUp(at(14, 13));
    expect(t.gesture.getState().pen!.anchors[0]).toEqual({ p: { x: 10, y: 10 }, hOut: { x: 14, y: 13 }, hIn: { x: 6, y: 7 }, smooth: true });
  });

  it('finishes open on Enter with two anchors, and makes nothing from one', () => {
    const t = pen();
    t.click(0, 0);
    t.tool.complete();
    expect(t.state().project.objects).toHaveLength(0);
    t.click(0, 0);
    t.click(10, 5);
    t.tool.complete();
    const [object] = t.state().project.objects;
    expect(object!.path.subpaths[0]!.closed).toBe(false);
    expect(object!.params.mode).toBe('running');
  });

  it('takes undo and redo for its own anchors while the path exists, not the design', () => {
    const t = pen();
    t.click(0, 0);
    t.click(10, 0);
    t.click(10, 10);
    t.state().routeUndo();
    expect(t.anchors()).toEqual([[0, 0], [10, 0]]);
    t.state().routeRedo();
    expect(t.anchors()).toEqual([[0, 0], [10, 0], [10, 10]]);
    t.state().routeUndo();
    t.click(5, 5); // a new anchor forgets what could be redone
    expect(t.localUndo.getState().scope?.canRedo).toBe(false);
    expect(t.state().project.objects).toHaveLength(0);
  });

  it('takes back only the press on a pointer cancel during a drag, and drops the path on Escape', () => {
    const t = pen();
    t.click(0, 0);
    t.tool.pointerDown(at(10, 0));
    t.tool.pointerMove(at(15, 5));
    t.tool.cancel();
    expect(t.anchors()).toEqual([[0, 0]]);
    t.tool.cancel();
    expect(t.anchors()).toBeNull();
    expect(t.localUndo.getState().scope).toBeNull();
    expect(t.view.getState().canvasBusy).toBe(false);
  });

  it('snaps placed anchors onto the centre lines while the magnet is on', () => {
    const t = pen();
    t.view.getState().setSnapEnabled(true);
    t.click(0.3, 7);
    t.tool.cancel();
    t.view.getState().setSnapEnabled(false);
    t.click(0.3, 7);
    expect(t.anchors()).toEqual([[0.3, 7]]);
    t.tool.cancel();
    t.view.getState().setSnapEnabled(true);
    t.click(0.3, 7);
    expect(t.anchors()).toEqual([[0, 7]]);
  });
});
