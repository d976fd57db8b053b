import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { ithHandle, parseIthHandle } from '../../view/ith-handles';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { EditorStore } from '../../editor/store/editor-store';
import { TURN_FLAT, squarePath, testEditor, testEnv } from '../../editor/store/testing';
import { createViewStore } from '../../editor/view-store';
import type { DesignObject } from '../../model/project';
import type { IthParams } from '../../model/stitch-params';
import { type GestureStore, createGestureStore } from '../../view/gesture-store';
import { at } from '../testing';
import { type SelectTool, createSelectTool } from './select-tool';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

// A 60 mm square runs (0,0) → (60,0) → (60,60) → (0,60); its turning
// opening is 30 mm centred on the edge along y = 60 (0.625 of the way round),
// from (45, 60) to (15, 60). A raw-edge tab attaches at (0, 30).
const POUCH: IthParams = {
  ...(TURN_FLAT as IthParams),
  openings: [{ ring: 0, position: 0.625, lengthMm: 30, purpose: 'turn' }],
  attachments: [{ partId: 'tab', position: { x: 0, y: 30 }, angleDeg: 90 }],
};
const TAB: IthParams = { ...(TURN_FLAT as IthParams), kind: 'raw-edge', openings: [] };
const object = (id: string, params: IthParams, size: number, locked = false): DesignObject => ({
  id, name: id, path: squarePath(0, 0, size), colorId: 'red', params, visible: true, locked,
});

let editor: EditorStore;
let gesture: GestureStore;
let tool: SelectTool;
const state = () => editor.getState();
const pouch = () => state().project.objects.find((o) => o.id === 'pouch')!.params as IthParams;
const opening = (edge: 'start' | 'end' | 'center') => ({ handle: ithHandle('pouch', { kind: 'opening', index: 0, edge }) });

function drag(handle: string, ...points: [number, number][]) {
  tool.pointerDown({ ...at(...points[0]!), handle });
  for (const p of points.slice(1)) tool.pointerMove(at(...p));
}

beforeEach(() => {
  const env = testEnv(core);
  ({ editor } = testEditor(env));
  state().addObjects([object('pouch', POUCH, 60), object('tab', TAB, 10), object('held', POUCH, 60, true)]);
  state().markSaved();
  gesture = createGestureStore();
  tool = createSelectTool({
    core, editor, view: createViewStore(), settings: env.settings, gesture, boxes: () => new Map(), mmPerPixel: () => 0.25,
  });
});

describe('in-the-hoop handles', () => {
  it('names a handle so that the press finds its object and point again', () => {
    for (const handle of [{ kind: 'opening', index: 2, edge: 'center' }, { kind: 'part', index: 0 }] as const) {
      expect(parseIthHandle(ithHandle('a:b@c', handle))).toEqual({ objectId: 'a:b@c'.slice(0), handle });
    }
    expect(parseIthHandle('ith:opening:1:side@x')).toBeNull();
    expect(parseIthHandle('seam:x')).toBeNull();
  });

  it.each([
    // Dragging the end (15, 60) 5 mm further along lengthens the opening by 5 mm about its start.
    ['end', [15, 60], [10, 61], { lengthMm: 35, position: 0.625 + 2.5 / 240 }],
    // The start (45, 60) pulled 5 mm inwards shortens it, its end staying.
    ['start', [45, 60], [40, 58], { lengthMm: 25, position: 0.625 + 2.5 / 240 }],
    // The centre moved onto the left edge slides the whole opening there.
    ['center', [30, 60], [-3, 30], { lengthMm: 30, position: 0.875 }],
  ] as const)('moves the opening by its %s in one undo step', (edge, from, to, expected) => {
    drag(opening(edge).handle, [...from] as [number, number], [...to] as [number, number]);
    expect(gesture.getState().ithWorking?.objectId).toBe('pouch');
    expect(pouch().openings[0]!.lengthMm).toBe(30);
    tool.pointerUp(at(...(to as unknown as [number, number])));
    expect(pouch().openings[0]!.lengthMm).toBeCloseTo(expected.lengthMm, 6);
    expect(pouch().openings[0]!.position).toBeCloseTo(expected.position, 6);
    expect(gesture.getState().ithWorking).toBeNull();
    state().undo();
    expect(pouch()).toEqual(POUCH);
  });

  it('moves an attachment point to the nearest place on the outline', () => {
    drag(ithHandle('pouch', { kind: 'part', index: 0 }), [0, 30], [-4, 12], [2, 20]);
    tool.pointerUp(at(2, 20));
    expect(pouch().attachments![0]!.position.x).toBeCloseTo(0, 9);
    expect(pouch().attachments![0]!.position.y).toBeCloseTo(20, 9);
  });

  it('stores nothing for a cancelled drag, an edit made meanwhile, a still press or a locked object', () => {
    drag(opening('end').handle, [15, 60], [10, 60]);
    tool.cancel();
    expect(gesture.getState().ithWorking).toBeNull();

    drag(opening('end').handle, [15, 60], [10, 60]);
    state().updateParams('pouch', { ...POUCH, stitchLenMm: 3 });
    tool.pointerMove(at(5, 60));
    tool.pointerUp(at(5, 60));
    expect(pouch().stitchLenMm).toBe(3);
    expect(pouch().openings).toEqual(POUCH.openings);

    tool.pointerDown({ ...at(15, 60), handle: opening('end').handle });
    tool.pointerUp(at(15, 60));
    const held = state().project.objects.find((o) => o.id === 'held')!.params;
    tool.pointerDown({ ...at(15, 60), handle: ithHandle('held', { kind: 'opening', index: 0, edge: 'end' }) });
    tool.pointerMove(at(5, 60));
    tool.pointerUp(at(5, 60));
    expect(state().project.objects.find((o) => o.id === 'held')!.params).toBe(held);
    expect(tool.path()).toBe('select.idle');
  });
});
