import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import type { StitchDoc } from '../../engine/operations/files';
import { readCoreWasm } from '../../engine/testing';
import type { StitchFileStore } from '../../stitch-files/stitch-file-store';
import type { Project } from '../../model/project';
import type { EditorStore } from './editor-store';
import type { LocalUndoStore } from './local-undo';
import { hasTabRoom } from '../../actions/tab-room';
import { translate } from '../../messages/i18n';
import { fillObject, squarePath, testEditor, testEnv } from './testing';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

let editor: EditorStore;
let stitchFiles: StitchFileStore;
let localUndo: LocalUndoStore;
beforeEach(() => {
  ({ editor, stitchFiles, localUndo } = testEditor(testEnv(core)));
});

const state = () => editor.getState();
const stitchDoc: StitchDoc = { name: 'rose', sourceFormat: 'dst', blocks: [], palette: [] };
const named = (name: string): Project => ({ ...state().project, designName: name });

describe('design tabs', () => {
  it('the eleventh document is refused with "tabs.limitReached", design and stitch-file tabs counted together', () => {
    for (let i = 1; i < 8; i++) state().newTab();
    stitchFiles.getState().openDoc(stitchDoc, 'stitch-1');
    stitchFiles.getState().openDoc(stitchDoc, 'stitch-2');
    expect(state().openTabCount()).toBe(10);
    const before = state();
    const said: string[] = [];
    const context = { editor, notify: (_kind: unknown, text: string) => void said.push(text) };
    expect(hasTabRoom(context)).toBe(false);
    expect(said).toEqual([translate('tabs.limitReached', { n: 10 })]);
    expect(state()).toBe(before);
    stitchFiles.getState().closeTab('stitch-2');
    expect(hasTabRoom(context)).toBe(true);
    expect(said).toHaveLength(1);
  });

  it('a tab is clean again when undo brings back the very record saved', () => {
    state().addObjects([fillObject(core, 'a', squarePath(0, 0, 5))]);
    state().markSaved();
    const saved = state().project;
    state().setDesignName('Rose');
    expect(state().isDirty()).toBe(true);
    state().undo();
    expect(state().project).toBe(saved);
    expect(state().isDirty()).toBe(false);
    state().redo();
    expect(state().isDirty()).toBe(true);
  });

  it('switching tabs keeps each tab its own project, selection and history', () => {
    const first = state().activeTabId;
    state().addObjects([fillObject(core, 'a', squarePath(0, 0, 5))]);
    const firstProject = state().project;
    state().newTab();
    const second = state().activeTabId;
    expect(state().project.objects).toEqual([]);
    expect(state().canUndo()).toBe(false);
    state().switchTab(first);
    expect(state().project).toBe(firstProject);
    expect(state().selection).toEqual(['a']);
    expect(state().canUndo()).toBe(true);
    expect(Object.keys(state().sessions)).toEqual([second]);
    expect(state().tabInfo().map((t) => t.dirty)).toEqual([true, false]);
    expect(state().anyDirty()).toBe(true);
  });

  it('closing: the active third of four hands over to the next, the last to the new last, the only one only beside a stitch tab', () => {
    for (let i = 0; i < 3; i++) state().newTab();
    const [a, b, c, d] = state().tabs;
    state().switchTab(c!);
    state().closeTab(c!);
    expect(state().tabs).toEqual([a, b, d]);
    expect(state().activeTabId).toBe(d);
    state().closeTab(d!);
    expect(state().activeTabId).toBe(b);
    state().closeTab(a!);
    state().closeTab(b!);
    expect(state().tabs).toEqual([b]);
    stitchFiles.getState().openDoc(stitchDoc, 'stitch-1');
    state().closeTab(b!);
    expect(state().tabs).toEqual([]);
    expect(state().activeTabId).toBe('');
    state().newTab();
    expect(state().sessions).toEqual({});
  });

  it('opening a design under a tab id that is open changes nothing', () => {
    state().openProjectInNewTab(named('Copy'), null, 'handoff-1');
    const before = state();
    state().openProjectInNewTab(named('Again'), null, 'handoff-1');
    expect(state()).toBe(before);
    expect(before.project).toBe(before.savedRef);
    expect(before.fitRequest).toBe(1);
  });

  it.each([
    ['a fresh start tab', () => {}, 2],
    ['a start tab with an undo step', () => state().setDesignName('Worked on'), 3],
    ['a start tab whose every step was undone', () => (state().setDesignName('Worked on'), state().undo()), 2],
  ])('restoring into %s', (_name, prepare, count) => {
    prepare();
    state().restoreSession([
      { id: 'r1', project: named('One'), filePath: '/home/user/one.tsr' },
      { id: 'r2', project: named('Two'), filePath: 'tsr-document://abc/two.tsr', saved: true },
    ], 'r2');
    expect(state().tabs).toHaveLength(count);
    expect(state().activeTabId).toBe('r2');
    expect(state().filePath).toBe('tsr-document://abc/two.tsr');
    expect(state().isDirty()).toBe(false);
    state().switchTab('r1');
    expect(state().filePath).toBeNull();
    // Not known to equal its file: unsaved until it is saved again.
    expect(state().isDirty()).toBe(true);
  });

  it('a save finishing after an edit keeps the edit and the tab dirty; a renaming save is one undo step', () => {
    const tab = state().activeTabId;
    const started = state().project;
    state().setDesignName('Edited meanwhile');
    state().completeSave(tab, started, named('Saved'), '/home/user/saved.tsr');
    expect(state().project.designName).toBe('Edited meanwhile');
    expect(state().filePath).toBe('/home/user/saved.tsr');
    expect(state().isDirty()).toBe(true);

    const now = state().project;
    const saved = { ...now, designName: 'Other name' };
    state().completeSave(tab, now, saved, '/home/user/other name.tsr');
    expect(state().project).toBe(saved);
    expect(state().isDirty()).toBe(false);
    state().undo();
    expect(state().project).toBe(now);
    expect(state().isDirty()).toBe(true);
  });

  it('finds tabs by path, a tablet reference by its scheme and id', () => {
    state().setFilePath('tsr-document://doc-1/rose.tsr');
    state().newTab();
    state().setFilePath('/home/user/tulip.tsr');
    const [first, second] = state().tabs;
    expect(state().tabIdForPath('tsr-document://doc-1/renamed.tsr')).toBe(first);
    expect(state().tabIdForPath('/home/user/tulip.tsr')).toBe(second);
    expect(state().tabIdForPath('/home/user/TULIP.tsr')).toBeNull();
    state().closeTabForPath('/home/user/tulip.tsr');
    expect(state().tabs).toEqual([first]);
    state().closeTabForPath('tsr-document://doc-1/rose.tsr');
    expect(state().tabs).toEqual([first]);
    expect(state().filePath).toBeNull();
  });
});

describe('undo routing', () => {
  it('a local scope takes undo even when it cannot step back, and only its owner clears it', () => {
    state().setDesignName('Edited');
    let stepped = 0;
    localUndo.getState().publish({ owner: 'pen', canUndo: false, canRedo: false, undo: () => stepped++, redo: () => {} });
    state().routeUndo();
    expect(stepped).toBe(0);
    expect(state().project.designName).toBe('Edited');
    localUndo.getState().publish({ owner: 'pen', canUndo: true, canRedo: false, undo: () => stepped++, redo: () => {} });
    state().routeUndo();
    expect(stepped).toBe(1);
    localUndo.getState().clear('node');
    expect(localUndo.getState().scope).not.toBeNull();
    localUndo.getState().clear('pen');
    state().routeUndo();
    expect(state().project.designName).not.toBe('Edited');
  });

  it('goes to the front stitch document while one is in front', () => {
    state().setDesignName('Edited');
    stitchFiles.getState().openDoc(stitchDoc, 'stitch-1');
    stitchFiles.getState().edit({ ...stitchDoc, name: 'renamed' });
    state().routeUndo();
    expect(stitchFiles.getState().active()!.doc).toBe(stitchDoc);
    expect(state().project.designName).toBe('Edited');
  });

  it('undo after removing a selected object keeps only the surviving ids', () => {
    state().addObjects([fillObject(core, 'a', squarePath(0, 0, 5)), fillObject(core, 'b', squarePath(9, 0, 5))]);
    state().removeObjects(['a']);
    expect(state().selection).toEqual(['b']);
    state().undo();
    state().setSelection(['b', 'a', 'b', 'gone']);
    expect(state().selection).toEqual(['b', 'a']);
    state().undo();
    expect(state().selection).toEqual([]);
    state().redo();
    expect(state().selection).toEqual([]);
  });
});
