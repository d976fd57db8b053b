import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { FillParams } from '../../model/stitch-params';
import { fillObject, squarePath } from '../../editor/store/testing';
import { at, toolContext } from '../testing';
import { FillAngleTool } from './fill-angle-tool';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function fillAngle(selection: string[]) {
  const made = toolContext(core);
  const running = { ...fillObject(core, 'run', squarePath(30, 0, 5)), params: core.defaultStitchParams('running') };
  made.editor.getState().addObjects([fillObject(core, 'a', squarePath(0, 0, 10)), fillObject(core, 'b', squarePath(12, 0, 10)), running]);
  made.editor.getState().setSelection(selection);
  const tool = new FillAngleTool(made.context);
  tool.enter();
  const lines = (id: string) => (made.editor.getState().project.objects.find((o) => o.id === id)!.params as FillParams).fillAngleLines ?? [];
  return { ...made, tool, lines };
}

describe('fill-angle lines', () => {
  it('adds a dragged line to the one selected fill, in one undo step', () => {
    const t = fillAngle(['a', 'run']);
    const before = t.editor.getState().past.length;
    t.tool.pointerDown(at(1, 1));
    t.tool.pointerMove(at(9, 8));
    expect(t.gesture.getState().polyline).toEqual([{ x: 1, y: 1 }, { x: 9, y: 8 }]);
    t.tool.pointerUp(at(9, 8));
    expect(t.lines('a')).toEqual([{ start: { x: 1, y: 1 }, end: { x: 9, y: 8 } }]);
    expect(t.editor.getState().past.length).toBe(before + 1);
  });

  it('takes two clicks as the two ends and appends to the lines already there', () => {
    const t = fillAngle(['a']);
    for (const [x, y] of [[1, 1], [9, 1], [2, 2], [2, 9]]) {
      t.tool.pointerDown(at(x!, y!));
      t.tool.pointerUp(at(x!, y!));
    }
    expect(t.lines('a').map((l) => [l.start, l.end])).toEqual([
      [{ x: 1, y: 1 }, { x: 9, y: 1 }],
      [{ x: 2, y: 2 }, { x: 2, y: 9 }],
    ]);
  });

  it.each([
    [[], 'fillAngle.needSelection'],
    [['run'], 'fillAngle.needSelection'],
    [['a', 'b'], 'fillAngle.singleOnly'],
  ])('refuses with selection %j by the hint %s', (selection, key) => {
    const t = fillAngle(selection);
    t.tool.pointerDown(at(1, 1));
    t.tool.pointerMove(at(9, 8));
    t.tool.pointerUp(at(9, 8));
    expect(t.gesture.getState().hint?.key).toBe(key);
    expect(t.lines('a')).toEqual([]);
  });
});
