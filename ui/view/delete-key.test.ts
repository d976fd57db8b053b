import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import type { SymmetryAxis } from '../engine/operations/files';
import { readCoreWasm } from '../engine/testing';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import { createViewStore } from '../editor/view-store';
import { MemoryStorage, stubPage } from '../host/testing';
import type { BackgroundImage } from '../model/project';
import { routeDeleteKey } from './delete-key';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});
afterEach(() => vi.unstubAllGlobals());

const AXIS: SymmetryAxis = { id: 'axis', name: 'Axis', center: { x: 0, y: 0 }, angleDeg: 90, count: 4, visible: true, locked: false };

function setup(locked: boolean) {
  stubPage({ storage: new MemoryStorage({}) });
  const { editor } = testEditor(testEnv(core));
  const view = createViewStore(() => ({ enabled: false, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: true, offsetMm: { x: 0, y: 0 } }));
  const objects = [fillObject(core, 'free', squarePath(0, 0, 5)), { ...fillObject(core, 'held', squarePath(10, 0, 5)), locked }];
  editor.getState().loadProject({ ...editor.getState().project, objects, symmetryAxes: { axis: AXIS } });
  return { editor, view, tab: editor.getState().activeTabId };
}

describe('the Delete key on the canvas', () => {
  it('removes the selected unlocked objects and leaves locked ones', () => {
    const { editor, view } = setup(true);
    editor.getState().setSelection(['free', 'held']);
    expect(routeDeleteKey(editor, view)).toBe(true);
    expect(editor.getState().project.objects.map((o) => o.id)).toEqual(['held']);
  });

  it('removes the symmetry axis selected alone and resets its view', () => {
    const { editor, view, tab } = setup(false);
    view.getState().setSymmetryView(tab, { axisId: 'axis', selected: true, enabled: true });
    expect(routeDeleteKey(editor, view)).toBe(true);
    expect(editor.getState().project.symmetryAxes?.axis).toBeUndefined();
    expect(view.getState().symmetryByTab[tab]).toMatchObject({ axisId: null, selected: false, enabled: false });
    expect(editor.getState().project.objects).toHaveLength(2);
  });

  it.each([
    [false, false],
    [true, true],
  ])('with the background image selected (locked %s) removes it unless locked, and never the objects', (locked: boolean, kept: boolean) => {
    const { editor, view } = setup(false);
    const image: BackgroundImage = { dataUrl: 'data:image/png;base64,', xMm: 0, yMm: 0, widthMm: 10, heightMm: 10, opacity: 0.5, visible: true, ...(locked ? { locked } : {}) };
    editor.getState().setImage(image);
    editor.getState().selectImage();
    expect(routeDeleteKey(editor, view)).toBe(true);
    expect(!!editor.getState().project.image).toBe(kept);
    expect(editor.getState().project.objects).toHaveLength(2);
  });

  it('does nothing with nothing selected', () => {
    const { editor, view } = setup(false);
    const before = editor.getState().project;
    expect(routeDeleteKey(editor, view)).toBe(false);
    expect(editor.getState().project).toBe(before);
  });
});
