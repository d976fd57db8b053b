import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { ShapeSpec } from '../../engine/operations/files';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ViewStore } from '../../editor/view-store';
import { setLocale } from '../../messages/i18n';
import type { GestureStore } from '../../view/gesture-store';
import type { ToolPointerInfo } from '../state-node';
import { at, toolContext } from '../testing';
import { type SelectTool, createSelectTool } from './select-tool';
import { SHAPE_HANDLE, gripHint, shapeGripTarget } from './shape-grips';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  setLocale('en');
});

const STAR: ShapeSpec = {
  kind: 'shape',
  shape: 'star',
  box: { x: 0, y: 0, w: 20, h: 20 },
  params: { inner: 0.5 },
  colorId: 'red',
  stitch: { mode: 'running', stitchLenMm: 2.5 } as ShapeSpec['stitch'],
  name: 'Star',
};

let editor: EditorStore;
let view: ViewStore;
let gesture: GestureStore;
let tool: SelectTool;
const state = () => editor.getState();
const generatorId = () => Object.keys(state().project.generators ?? {})[0]!;
const spec = () => state().project.generators![generatorId()] as unknown as ShapeSpec;
const onGrip = (x: number, y: number, key: string): ToolPointerInfo => ({ ...at(x, y), handle: `${SHAPE_HANDLE}${key}` });

function setUp(shape: ShapeSpec) {
  const made = toolContext(core);
  ({ editor, view, gesture } = made);
  state().addShape(shape);
  state().markSaved();
  tool = createSelectTool(made.context);
}

beforeEach(() => setUp(STAR));

describe('which selection shows shape grips', () => {
  it('is one visible, unlocked object of a shape generator while the grips are not locked', () => {
    const { project, selection } = state();
    const id = selection[0]!;
    expect(shapeGripTarget(project, selection, false)?.genId).toBe(generatorId());
    expect(shapeGripTarget(project, selection, true)).toBeNull();
    expect(shapeGripTarget(project, [], false)).toBeNull();
    const locked = { ...project, objects: project.objects.map((o) => (o.id === id ? { ...o, locked: true } : o)) };
    expect(shapeGripTarget(locked, selection, false)).toBeNull();
    const plain = { ...project, objects: project.objects.map((o) => ({ ...o, genId: undefined })) };
    expect(shapeGripTarget(plain, selection, false)).toBeNull();
  });
});

describe('dragging a shape grip', () => {
  it("pulls the star's inner radius out with a preview, and commits it once on release", () => {
    const [grip] = core.shapeSpecHandles(spec());
    expect(grip!.key).toBe('inner');
    // Pressed 1 mm beside the dot: the grip keeps that offset and does not jump.
    tool.pointerDown(onGrip(grip!.p.x + 1, grip!.p.y, 'inner'));
    expect(tool.path()).toBe('select.shape_dragging');
    const centre = { x: 10, y: 10 };
    const out = { x: centre.x + (grip!.p.x - centre.x) * 1.4, y: centre.y + (grip!.p.y - centre.y) * 1.4 };
    tool.pointerMove(at(out.x + 1, out.y));
    const preview = gesture.getState();
    expect(preview.drafts.size).toBe(1);
    expect(preview.sizeHint?.text).toBe('Inner size: 70 %');
    expect(state().project.generators![generatorId()]).toBe(spec());
    tool.pointerUp(at(out.x + 1, out.y));
    expect(tool.path()).toBe('select.idle');
    expect(spec().params.inner).toBeCloseTo(0.7, 9);
    expect(gesture.getState().drafts.size).toBe(0);
    // One gesture, one undo step.
    state().undo();
    expect(spec().params.inner).toBe(0.5);
  });

  it('takes the nearest grip when the press lands nearer another one', () => {
    setUp({ ...STAR, shape: 'arrow', params: {} });
    const [thickness, head] = core.shapeSpecHandles(spec());
    tool.pointerDown(onGrip(head!.p.x, head!.p.y, 'thickness'));
    tool.pointerMove(at(head!.p.x - 4, head!.p.y));
    tool.pointerUp(at(head!.p.x - 4, head!.p.y));
    expect(spec().params.inner).toBeCloseTo(0.65, 9);
    expect(spec().params.thickness).toBeUndefined();
    expect(thickness!.label).toBe('shape.thickness');
    expect(head!.label).toBe('shape.head');
  });

  it('changes nothing when released without a move, on Escape, or once the grips get locked', () => {
    const [grip] = core.shapeSpecHandles(spec());
    const saved = state().project;
    tool.pointerDown(onGrip(grip!.p.x, grip!.p.y, 'inner'));
    tool.pointerUp(onGrip(grip!.p.x, grip!.p.y, 'inner'));
    tool.pointerDown(onGrip(grip!.p.x, grip!.p.y, 'inner'));
    tool.pointerMove(at(12, 2));
    tool.cancel();
    expect(gesture.getState().shapeGrip).toBeNull();
    tool.pointerDown(onGrip(grip!.p.x, grip!.p.y, 'inner'));
    tool.pointerMove(at(12, 2));
    view.getState().setShapeGripsLocked(true);
    tool.pointerMove(at(13, 1));
    expect(tool.path()).toBe('select.idle');
    tool.pointerUp(at(13, 1));
    expect(state().project).toBe(saved);
  });

  it('reads a grip of a turned and placed shape back through its pose', () => {
    setUp({ ...STAR, rotationDeg: 90, placement: [2, 0, 0, 2, 30, 0] });
    const [grip] = core.shapeSpecHandles(spec());
    // The design centre of the box (10, 10) after the placement.
    const centre = { x: 50, y: 20 };
    const half = { x: centre.x + (grip!.p.x - centre.x) * 0.6, y: centre.y + (grip!.p.y - centre.y) * 0.6 };
    tool.pointerDown(onGrip(grip!.p.x, grip!.p.y, 'inner'));
    tool.pointerMove(at(half.x, half.y));
    tool.pointerUp(at(half.x, half.y));
    expect(spec().params.inner).toBeCloseTo(0.3, 9);
  });
});

describe('the grip hint', () => {
  it.each([
    ['shape.sweep', 'sweep', 271.6, 'Opening angle: 272°'],
    ['shape.leftAngle', 'leftAngle', 64.2, 'Left angle: 64°'],
    ['shape.hole', 'inner', 0.555, 'Hole: 56 %'],
    ['shape.bend', 'bend', -0.25, 'Bend: -25 %'],
  ])('names %s and shows its value', (label, key, value, text) => {
    expect(gripHint(label, key, value)).toBe(text);
  });
});

describe('the pie sweep grip', () => {
  it('goes on past the top instead of jumping back to a small angle', () => {
    setUp({ ...STAR, shape: 'pie', params: { sweep: 150 } });
    const [grip] = core.shapeSpecHandles(spec());
    const atDegrees = (deg: number) => at(10 + 10 * Math.sin((deg * Math.PI) / 180), 10 - 10 * Math.cos((deg * Math.PI) / 180));
    tool.pointerDown(onGrip(grip!.p.x, grip!.p.y, 'sweep'));
    for (const deg of [220, 290, 350]) tool.pointerMove(atDegrees(deg));
    tool.pointerMove(atDegrees(8));
    expect(gesture.getState().sizeHint?.text).toBe('Opening angle: 359°');
    tool.pointerUp(atDegrees(8));
    expect(spec().params.sweep).toBe(359);
  });
});
