import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { objectBoxes } from './canvas-geometry';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import type { EditorStore } from '../editor/store/editor-store';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import { type ViewStore, createViewStore } from '../editor/view-store';
import { setLocale } from '../messages/i18n';
import { type GestureStore, type StateNode, type ToolPointerInfo, createGestureStore, toolSpec } from '../tools';
import { snapItems } from './alignment-snap';
import { spacingLabels } from '../canvas/guides/GuideLayer';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  setLocale('en');
});

// Four canvas pixels to the millimetre: guides reach 6 px, 1.5 mm.
const PX = 4;
let editor: EditorStore;
let view: ViewStore;
let gesture: GestureStore;
let tool: StateNode;
const state = () => editor.getState();
const box = (id: string) => objectBoxes(core, state().project.objects).get(id)!;

function at(x: number, y: number, mods: { alt?: boolean; on?: string; handle?: string } = {}): ToolPointerInfo {
  return {
    point: { x, y },
    canvasPoint: { x: x * PX, y: y * PX },
    shiftKey: false,
    altKey: mods.alt ?? false,
    ctrlKey: false,
    objectId: mods.on ?? null,
    handle: mods.handle ?? null,
    pointerType: 'mouse',
    pressure: 0.5,
  };
}

beforeEach(() => {
  const env = testEnv(core);
  ({ editor } = testEditor(env));
  // A row of three 10 mm squares 12 mm apart, their tops at 0, and a fourth below to drag.
  state().addObjects([
    fillObject(core, 'a', squarePath(0, 0, 10)),
    fillObject(core, 'b', squarePath(22, 0, 10)),
    fillObject(core, 'c', squarePath(44, 0, 10)),
    fillObject(core, 'd', squarePath(0, 40, 10)),
  ]);
  state().setSelection([]);
  view = createViewStore(() => ({ enabled: false, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: true, offsetMm: { x: 0, y: 0 } }));
  view.getState().setSnapEnabled(true);
  gesture = createGestureStore();
  tool = toolSpec('select')!.create({ core, editor, view, settings: env.settings, gesture, boxes: () => objectBoxes(core, state().project.objects), mmPerPixel: () => 1 / PX });
});

/** Drags square d by (dx, dy) mm from its centre, checking the guides on the way. */
function dragD(dx: number, dy: number, mods: { alt?: boolean } = {}) {
  tool.pointerDown(at(5, 45, { on: 'd', ...mods }));
  tool.pointerMove(at(5 + dx / 2, 45 + dy / 2, mods));
  tool.pointerMove(at(5 + dx, 45 + dy, mods));
  const guides = gesture.getState().guides;
  tool.pointerUp(at(5 + dx, 45 + dy, mods));
  return guides;
}

describe('a moved selection', () => {
  it('takes the gap of the row beside it and its top line, showing every gap', () => {
    const guides = dragD(65.5, -39.6);
    expect(box('d')).toMatchObject({ minX: 66, minY: 0 });
    const gaps = guides.filter((g) => 'axis' in g && g.spacingMm !== undefined);
    expect(gaps).toHaveLength(3);
    expect(spacingLabels(guides, PX).map((l) => l.text)).toEqual(['12.0 mm', '12.0 mm', '12.0 mm']);
    expect(state().past).toHaveLength(2);
    expect(gesture.getState().guides).toEqual([]);
  });

  it('moves freely with the magnet off', () => {
    view.getState().setSnapEnabled(false);
    expect(dragD(65.5, -39.6)).toEqual([]);
    expect(box('d').minX).toBeCloseTo(65.5, 9);
    expect(box('d').minY).toBeCloseTo(0.4, 9);
  });

  it('copies along the direction the Alt drag is near', () => {
    dragD(20, 1, { alt: true });
    const copy = state().project.objects.at(-1)!;
    expect(state().project.objects).toHaveLength(5);
    expect(box(copy.id)).toMatchObject({ minX: 20, minY: 40 });
    expect(box('d')).toMatchObject({ minX: 0, minY: 40 });
  });
});

describe('a scaled selection', () => {
  it('brings the dragged edge onto the nearest line', () => {
    state().setSelection(['d']);
    tool.pointerDown(at(10, 45, { handle: 'e' }));
    tool.pointerMove(at(21.6, 45, { handle: 'e' }));
    expect(gesture.getState().guides).toHaveLength(1);
    tool.pointerUp(at(21.6, 45));
    expect(box('d').maxX).toBeCloseTo(22, 9);
    expect(box('d').minX).toBeCloseTo(0, 9);
  });
});

describe('snap items', () => {
  it('keep spacing units by group, none for marks, and nothing of the moving unit', () => {
    const grouped = { ...fillObject(core, 'g1', squarePath(60, 0, 4)), groupId: 'g' };
    const mate = { ...fillObject(core, 'g2', squarePath(66, 0, 4)), groupId: 'g' };
    const mark = { ...core.registrationMark({ x: 80, y: 0 }, 'red'), id: 'mark' };
    state().addObjects([grouped, mate, mark]);
    const boxes = objectBoxes(core, state().project.objects);
    const units = snapItems(core, state().project, boxes, new Set(['g1'])).map((i) => i.unit);
    // a, b, c, d keep their own units; g2 stays but its unit moves with g1; the mark keeps none.
    expect(units).toEqual(['o:a', 'o:b', 'o:c', 'o:d', null, null]);
  });
});
