import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import { createViewStore } from '../editor/view-store';
import { MemoryStorage, stubPage } from '../host/testing';
import { createStitchFileStore } from '../stitch-files/stitch-file-store';
import type { ShellContext } from '../window/shell-context';
import { toolbarCancel, toolbarDelete } from './toolbar-commands';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});
afterEach(() => vi.unstubAllGlobals());

function windowWithTwoSquares() {
  stubPage({ storage: new MemoryStorage({}) });
  const { editor } = testEditor(testEnv(core));
  editor.getState().loadProject({ ...editor.getState().project, objects: [fillObject(core, 'a', squarePath(0, 0, 5)), fillObject(core, 'b', squarePath(10, 0, 5))] });
  const view = createViewStore(() => ({ enabled: false, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: true, offsetMm: { x: 0, y: 0 } }));
  const stitchFiles = createStitchFileStore();
  const context = { core, editor, view, stitchFiles } as unknown as ShellContext;
  return { context, editor, view, stitchFiles, tab: editor.getState().activeTabId };
}

describe("the toolbar's Cancel and Delete", () => {
  it('cancel ends a busy gesture with Escape and leaves the selection, else drops the selection and the axis', () => {
    const { context, editor, view, tab } = windowWithTwoSquares();
    const escape = vi.fn();
    editor.getState().setSelection(['a']);
    view.getState().setCanvasBusy(true);
    toolbarCancel(context, escape);
    expect([escape.mock.calls.length, editor.getState().selection]).toEqual([1, ['a']]);
    view.getState().setCanvasBusy(false);
    view.getState().setSymmetryView(tab, { selected: true });
    toolbarCancel(context, escape);
    expect([escape.mock.calls.length, editor.getState().selection, view.getState().symmetryByTab[tab]?.selected]).toEqual([1, [], false]);
  });

  it("delete runs the node tool's node deletion when offered, else removes the selected objects", () => {
    const { context, editor, view } = windowWithTwoSquares();
    editor.getState().setSelection(['a']);
    const deletedNodes = vi.fn();
    view.getState().setSelectionMenuExtra({ onDeleteNodes: deletedNodes });
    toolbarDelete(context);
    expect([deletedNodes.mock.calls.length, editor.getState().project.objects.length]).toEqual([1, 2]);
    view.getState().setSelectionMenuExtra(null);
    toolbarDelete(context);
    expect(editor.getState().project.objects.map((o) => o.id)).toEqual(['b']);
  });

  it('on a stitch-file tab both act on its blocks, never on the design behind it', () => {
    const { context, editor, stitchFiles } = windowWithTwoSquares();
    editor.getState().setSelection(['a', 'b']);
    const block = (id: string) => ({ id, color: { id: 'c', name: 'c', hex: '#000000' }, stitches: [{ x: 0, y: 0, cmd: 'stitch' as const }] });
    stitchFiles.getState().openDoc({ name: 'd', sourceFormat: 'dst', blocks: [block('x'), block('y')], palette: [] });
    stitchFiles.getState().setSelection(['x']);
    toolbarDelete(context);
    expect(stitchFiles.getState().active()!.doc.blocks.map((b) => b.id)).toEqual(['y']);
    stitchFiles.getState().setSelection(['y']);
    toolbarCancel(context);
    expect([stitchFiles.getState().active()!.selectedIds, editor.getState().selection, editor.getState().project.objects.length]).toEqual([[], ['a', 'b'], 2]);
  });
});
