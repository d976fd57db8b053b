import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { fillObject, squarePath } from '../../editor/store/testing';
import { at, toolContext } from '../testing';
import { EyedropperTool } from './eyedropper-tool';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function eyedropper(selection: string[]) {
  const made = toolContext(core);
  made.editor.getState().addObjects([
    fillObject(core, 'red1', squarePath(0, 0, 5), 'red'),
    fillObject(core, 'red2', squarePath(10, 0, 5), 'red'),
    fillObject(core, 'blue', squarePath(20, 0, 5), 'blue'),
  ]);
  made.editor.getState().setSelection(selection);
  made.editor.getState().setTool('eyedropper');
  const tool = new EyedropperTool(made.context);
  tool.enter();
  tool.pointerDown(at(22, 2, { objectId: 'blue' }));
  const colours = () => made.editor.getState().project.objects.map((o) => o.colorId);
  return { ...made, colours };
}

describe('eyedropper', () => {
  it('with nothing else selected makes the pressed colour the draw colour and returns to select', () => {
    const t = eyedropper(['blue']);
    expect(t.view.getState().freehandColorId).toBe('blue');
    expect(t.colours()).toEqual(['red', 'red', 'blue']);
    expect(t.editor.getState().activeTool).toBe('select');
  });

  it('gives the selected objects the pressed colour in one undo step', () => {
    const t = eyedropper(['red1', 'red2']);
    expect(t.colours()).toEqual(['blue', 'blue', 'blue']);
    expect(t.editor.getState().past).toHaveLength(2);
    expect(t.view.getState().freehandColorId).not.toBe('blue');
  });
});
