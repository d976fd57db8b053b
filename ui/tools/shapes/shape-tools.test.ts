import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { type PointerOptions, at, toolContext } from '../testing';
import { AspectLock, BoxOrigin, dragBox } from './drag-box';
import { DragShapeTool } from './shape-tools';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

describe('dragBox', () => {
  const o = { x: 0, y: 0 };
  it.each([
    ['spans from the start to the end', { x: 10, y: -4 }, AspectLock.Free, BoxOrigin.Corner, 1, { x: 0, y: -4, w: 10, h: 4 }],
    ['keeps a square with Shift', { x: 10, y: -4 }, AspectLock.Kept, BoxOrigin.Corner, 1, { x: 0, y: -10, w: 10, h: 10 }],
    ['centres on the start with Alt', { x: 10, y: -4 }, AspectLock.Kept, BoxOrigin.Centre, 1, { x: -10, y: -10, w: 20, h: 20 }],
    ['keeps the aspect of the shape', { x: 3, y: 3 }, AspectLock.Kept, BoxOrigin.Corner, 2, { x: 0, y: 0, w: 6, h: 3 }],
    ['counts a zero as positive', { x: 0, y: -5 }, AspectLock.Kept, BoxOrigin.Corner, 1, { x: 0, y: -5, w: 5, h: 5 }],
    ['takes aspect 1 for one that is not positive', { x: 4, y: 1 }, AspectLock.Kept, BoxOrigin.Corner, 0, { x: 0, y: 0, w: 4, h: 4 }],
  ])('%s', (_, end, lock, origin, aspect, expected) => {
    const box = dragBox(o, end, lock, origin, aspect)!;
    expect([box.x, box.y, box.w, box.h].map((v) => +v.toFixed(9))).toEqual([expected.x, expected.y, expected.w, expected.h]);
  });

  it('gives no box without height or width', () => {
    expect(dragBox(o, { x: 5, y: 0 }, AspectLock.Free, BoxOrigin.Corner, 1)).toBeNull();
  });
});

function drawing(kind: 'line' | 'rect' | 'ellipse' | 'shape') {
  const made = toolContext(core);
  made.view.getState().setSnapEnabled(false);
  made.editor.getState().setTool(kind);
  const tool = new DragShapeTool(made.context, kind);
  tool.enter();
  const drag = (from: [number, number], to: [number, number], options: PointerOptions = {}) => {
    tool.pointerDown(at(...from, options));
    tool.pointerMove(at(...to, options));
    tool.pointerUp(at(...to, options));
  };
  return { ...made, tool, drag, state: () => made.editor.getState() };
}

const cornersOf = (path: { subpaths: readonly { anchors: readonly { p: { x: number; y: number } }[] }[] }) =>
  path.subpaths[0]!.anchors.map((a) => [+a.p.x.toFixed(6), +a.p.y.toFixed(6)]);

describe('drag tools', () => {
  it('adds a rectangle from the drag and returns to select', () => {
    const t = drawing('rect');
    t.drag([1, 1], [11, 6]);
    const [rect] = t.state().project.objects;
    expect(rect!.name).toBe('Rectangle 1');
    expect(rect!.path.subpaths[0]!.closed).toBe(true);
    const xs = cornersOf(rect!.path).map(([x]) => x!);
    const ys = cornersOf(rect!.path).map(([, y]) => y!);
    expect([Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)]).toEqual([1, 11, 1, 6]);
    expect(t.state().activeTool).toBe('select');
    expect(t.gesture.getState().drawPreview).toBeNull();
  });

  it.each([
    ['a rectangle thinner than 0.5 mm', 'rect', [12, 0.4]],
    ['a line shorter than 0.5 mm', 'line', [0.3, 0.3]],
  ] as const)('makes nothing of %s and keeps the tool', (_, kind, end) => {
    const t = drawing(kind);
    t.drag([0, 0], end as [number, number]);
    expect(t.state().project.objects).toHaveLength(0);
    expect(t.state().activeTool).toBe(kind);
  });

  it('turns a line to the nearest 45° with Shift', () => {
    const t = drawing('line');
    t.drag([0, 0], [10, 9], { shift: true });
    const [line] = t.state().project.objects;
    const [x, y] = cornersOf(line!.path)[1]!;
    expect(x).toBeCloseTo(y!, 6);
    expect([line!.name, line!.params.mode, line!.path.subpaths[0]!.closed]).toEqual(['Line 1', 'running', false]);
  });

  it('adds the chosen shape of the table as a generator, previewing it on the way', () => {
    const t = drawing('shape');
    t.view.getState().setShapeId('heart');
    t.tool.pointerDown(at(0, 0));
    t.tool.pointerMove(at(20, 20));
    expect(t.gesture.getState().drawPreview?.kind).toBe('shape');
    t.tool.pointerUp(at(20, 20));
    expect(t.state().project.objects[0]!.name).toBe('Heart 1');
    expect(Object.values(t.state().project.generators ?? {})).toHaveLength(1);
  });

  it('draws the ellipse inscribed in the box', () => {
    const t = drawing('ellipse');
    t.drag([0, 0], [20, 10]);
    const [ellipse] = t.state().project.objects;
    const box = core.pathBoxes([ellipse!.path])[0]!;
    expect(ellipse!.name).toBe('Ellipse 1');
    expect([box.minX, box.minY, box.maxX, box.maxY].map((v) => Math.round(v * 100) / 100)).toEqual([0, 0, 20, 10]);
  });
});
