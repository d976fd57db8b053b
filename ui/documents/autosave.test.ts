import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import type { Project } from '../model/project';
import { ACTIVE_SLOT, DESIGN_SLOT, STITCH_SLOT, type AutosaveMemo, collectDesignTabs, startAutosave, startStitchSessionAutosave, writeAutosave } from './autosave';
import type { DocumentWindow } from '../window/document-window';
import type { RecoverySlot, RecoveryStorage } from '../window/recovery-slots';
import { createSessionRestore } from './session-restore';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

/** The session storage in memory, with every change in order. */
function memoryStorage(initial: Partial<Record<RecoverySlot, string>> = {}) {
  const slots = new Map<string, string>(Object.entries(initial));
  const changes: [string, string | null][] = [];
  const storage: RecoveryStorage = {
    getItem: (slot) => slots.get(slot) ?? null,
    setItem: (slot, text) => {
      slots.set(slot, text);
      changes.push([slot, text]);
    },
    removeItem: (slot) => {
      slots.delete(slot);
      changes.push([slot, null]);
    },
  };
  return { storage, slots, changes };
}

function windowWith(storage: RecoveryStorage): DocumentWindow {
  const { editor, stitchFiles } = testEditor(testEnv(core));
  return { core, editor, stitchFiles, storage, notify: () => {} };
}

const withSquare = (project: Project, id = 'sq'): Project => ({ ...project, objects: [fillObject(core, id, squarePath(0, 0, 10))] });

describe('writing the design session', () => {
  let memory: ReturnType<typeof memoryStorage>;
  let target: DocumentWindow;
  beforeEach(() => {
    memory = memoryStorage();
    target = windowWith(memory.storage);
  });
  const write = (memo: AutosaveMemo) =>
    writeAutosave(core, memory.storage, collectDesignTabs(target), target.editor.getState().activeTabId, memo);

  it('writes the tabs in order in the slot form, and only the active id when only that changed', () => {
    const first = target.editor.getState().activeTabId;
    target.editor.getState().newTab();
    const memo = { bodies: '' };
    expect(write(memo)).toBe('full');
    const text = memory.slots.get(DESIGN_SLOT)!;
    expect(text.startsWith(`{"v":2,"activeId":"${target.editor.getState().activeTabId}","tabs":[{"id":"${first}","project":"`)).toBe(true);
    expect(JSON.parse(text).tabs).toHaveLength(2);

    target.editor.getState().switchTab(first);
    memory.changes.length = 0;
    expect(write(memo)).toBe('full');
    expect(memory.changes).toEqual([[ACTIVE_SLOT, first]]);

    target.editor.getState().commit(withSquare(target.editor.getState().project));
    memory.changes.length = 0;
    write(memo);
    expect(memory.changes.map(([slot, text]) => [slot, text === null])).toEqual([[DESIGN_SLOT, false], [ACTIVE_SLOT, true]]);
  });

  it('stores only document references as file paths', () => {
    target.editor.getState().setFilePath('/home/a/rose.tsr');
    write({ bodies: '' });
    expect(JSON.parse(memory.slots.get(DESIGN_SLOT)!).tabs[0].filePath).toBeUndefined();
    target.editor.getState().setFilePath('tsr-document://abc-1/rose.tsr');
    write({ bodies: '' });
    expect(JSON.parse(memory.slots.get(DESIGN_SLOT)!).tabs[0].filePath).toBe('tsr-document://abc-1/rose.tsr');
  });

  it('gives up images first, then the other tabs, then reports failure', () => {
    const image = { dataUrl: 'data:image/png;base64,AAAA', x: 0, y: 0, width: 10, height: 10, opacity: 1 };
    const failing = (failWhen: (project: Project) => boolean): Pick<Core, 'serializeProject'> => ({
      serializeProject: (project) => {
        if (failWhen(project)) throw new Error('too large');
        return core.serializeProject(project);
      },
    });
    target.editor.getState().commit({ ...target.editor.getState().project, image } as unknown as Project);
    const tabs = collectDesignTabs(target);
    const activeId = target.editor.getState().activeTabId;
    expect(writeAutosave(failing((p) => p.image !== null), memory.storage, tabs, activeId, { bodies: '' })).toBe('withoutImages');
    expect(JSON.parse(JSON.parse(memory.slots.get(DESIGN_SLOT)!).tabs[0].project).project.image).toBeNull();

    // A window of its own: the texts made above are cached with their projects.
    const fresh = windowWith(memory.storage);
    fresh.editor.getState().commit(withSquare(fresh.editor.getState().project));
    fresh.editor.getState().newTab();
    fresh.editor.getState().setDesignName('other');
    const two = collectDesignTabs(fresh);
    const other = fresh.editor.getState().activeTabId;
    expect(writeAutosave(failing((p) => p.designName !== 'other'), memory.storage, two, other, { bodies: '' })).toBe('activeTabOnly');
    expect(JSON.parse(memory.slots.get(DESIGN_SLOT)!).tabs.map((t: { id: string }) => t.id)).toEqual([other]);
    fresh.editor.getState().setDesignName('unsaveable');
    expect(writeAutosave(failing(() => true), memory.storage, collectDesignTabs(fresh).slice(1), other, { bodies: '' })).toBe('failed');
  });

  it('never stores a design its reader would refuse: one over 64 MiB through its backdrop goes without it', () => {
    const backdrop = { dataUrl: `data:image/png;base64,${'A'.repeat(64 * 1024 * 1024)}`, xMm: 0, yMm: 0, widthMm: 10, heightMm: 10, opacity: 1, visible: true };
    const project = withSquare(target.editor.getState().project);
    target.editor.getState().commit({ ...project, image: backdrop });
    const tabs = collectDesignTabs(target);
    expect(writeAutosave(core, memory.storage, tabs, target.editor.getState().activeTabId, { bodies: '' })).toBe('withoutImages');
    const stored = JSON.parse(memory.slots.get(DESIGN_SLOT)!).tabs[0].project as string;
    expect(core.parseProject(stored)).toMatchObject({ image: null, objects: project.objects });
  }, 120_000);

  it('removes both design slots when no design tab is left', () => {
    memory.storage.setItem(DESIGN_SLOT, 'x');
    memory.storage.setItem(ACTIVE_SLOT, 'y');
    expect(writeAutosave(core, memory.storage, [], '', { bodies: 'z' })).toBe('full');
    expect(memory.slots.size).toBe(0);
  });
});

describe('the autosaves', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  it('write 800 ms after the last change, nothing before the first change, and report a degraded level once', () => {
    const memory = memoryStorage();
    const target = windowWith(memory.storage);
    const levels: string[] = [];
    const real = core.serializeProject.bind(core);
    const flaky = { ...target, core: { ...core, serializeProject: (p: Project) => (p.image ? (() => { throw new Error('no'); })() : real(p)) } as Core };
    const stop = startAutosave(flaky, (level) => levels.push(level));
    vi.advanceTimersByTime(5000);
    expect(memory.changes).toEqual([]);
    const image = { dataUrl: 'data:image/png;base64,AAAA', x: 0, y: 0, width: 1, height: 1, opacity: 1 };
    for (let i = 0; i < 3; i++) {
      target.editor.getState().commit({ ...withSquare(target.editor.getState().project, `sq${i}`), image } as unknown as Project);
      vi.advanceTimersByTime(500);
    }
    expect(memory.changes).toEqual([]);
    vi.advanceTimersByTime(300);
    expect(memory.changes.map(([slot]) => slot)).toEqual([DESIGN_SLOT]);
    target.editor.getState().setDesignName('again');
    vi.advanceTimersByTime(800);
    expect(levels).toEqual(['withoutImages']);
    target.editor.getState().setDesignName('pending');
    stop();
    expect(JSON.parse(JSON.parse(memory.slots.get(DESIGN_SLOT)!).tabs[0].project).project.designName).toBe('pending');
  });

  it('keep the stitch-file tabs, and remove their slot when the last one closes', () => {
    const memory = memoryStorage();
    const target = windowWith(memory.storage);
    const stop = startStitchSessionAutosave(target);
    target.stitchFiles.getState().openDoc({ name: 'rose.dst', sourceFormat: 'dst', blocks: [], palette: [] }, 'st-1', '/a/rose.dst');
    vi.advanceTimersByTime(800);
    const stored = JSON.parse(memory.slots.get(STITCH_SLOT)!);
    expect(stored.activeId).toBe('st-1');
    expect(stored.tabs).toEqual([{ id: 'st-1', doc: core.serializeStitchDoc(target.stitchFiles.getState().docs['st-1']!.doc) }]);
    target.stitchFiles.getState().closeTab('st-1');
    vi.advanceTimersByTime(800);
    expect(memory.slots.has(STITCH_SLOT)).toBe(false);
    stop();
  });
});

describe('restoring the session', () => {
  it('brings the design and stitch-file tabs of a written session back into a fresh window, once', () => {
    const memory = memoryStorage();
    const before = windowWith(memory.storage);
    // Ids of their own: the fresh window's start tab is "id-1".
    const startTab = before.editor.getState().activeTabId;
    before.editor.getState().newTab();
    before.editor.getState().commit(withSquare(before.editor.getState().project));
    const firstId = before.editor.getState().activeTabId;
    before.editor.getState().newTab();
    before.editor.getState().commit(withSquare(before.editor.getState().project, 'b'));
    before.editor.getState().closeTab(startTab);
    writeAutosave(core, memory.storage, collectDesignTabs(before), before.editor.getState().activeTabId, { bodies: '' });
    memory.storage.setItem(ACTIVE_SLOT, firstId);
    memory.storage.setItem(STITCH_SLOT, JSON.stringify({ tabs: [{ id: 's', doc: core.serializeStitchDoc({ name: 'a', sourceFormat: 'dst', blocks: [], palette: [] }) }, { id: 'bad', doc: '{' }], activeId: null }));

    const after = windowWith(memory.storage);
    const restore = createSessionRestore();
    expect(restore.restoreAutosave(after)).toBe(true);
    const state = after.editor.getState();
    expect(state.tabs).toEqual(before.editor.getState().tabs);
    expect(state.activeTabId).toBe(firstId);
    // Neither tab was ever saved: the restored work exists in no file.
    expect(state.isDirty()).toBe(true);
    expect(state.project.objects.map((o) => o.id)).toEqual(['sq']);
    expect(restore.restoreStitchSession(after)).toBe(true);
    expect(after.stitchFiles.getState().tabs).toEqual(['s']);
    expect(restore.restoreAutosave(after)).toBe(false);
  });

  it('brings a tab back saved only when it was stored while it equalled its file', () => {
    vi.useFakeTimers();
    try {
      const memory = memoryStorage();
      const before = windowWith(memory.storage);
      const stop = startAutosave(before, () => {});
      const editor = () => before.editor.getState();
      const save = () => editor().completeSave(editor().activeTabId, editor().project, editor().project, '/home/user/kept.tsr');
      // Ids of their own: the fresh window's start tab is "id-1".
      const startTab = editor().activeTabId;
      editor().newTab();
      editor().closeTab(startTab);
      editor().commit(withSquare(editor().project, 'kept'));
      vi.advanceTimersByTime(800);
      // Saving changes nothing but the saved reference; the slot still learns of it.
      save();
      vi.advanceTimersByTime(800);
      const keptId = editor().activeTabId;
      // An empty tab beside them comes back as it went: nothing to save.
      editor().newTab();
      editor().newTab();
      editor().commit(withSquare(editor().project, 'edited'));
      save();
      // 71.2 mm in the file, 76.2 mm in the window.
      editor().commit(withSquare(editor().project, 'wider'));
      editor().switchTab(keptId);
      stop();
      expect(JSON.parse(memory.slots.get(DESIGN_SLOT)!).tabs.map((tab: { saved?: boolean }) => tab.saved)).toEqual([true, undefined, undefined]);

      const after = windowWith(memory.storage);
      expect(createSessionRestore().restoreAutosave(after)).toBe(true);
      const dirty = Object.fromEntries(after.editor.getState().tabInfo().map((tab) => [tab.id, tab.dirty]));
      expect(Object.values(dirty)).toEqual([false, false, true]);
      expect(after.editor.getState().activeTabId).toBe(keptId);
      expect(after.editor.getState().filePath).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it.each<[string, (project: Project) => string, boolean]>([
    ['a bare project file with objects', (p) => core.serializeProject(withSquare(p)), true],
    ['a bare empty project file', (p) => core.serializeProject(p), false],
    ['tabs that are all empty designs', (p) => JSON.stringify({ v: 2, activeId: 'x', tabs: [{ id: 'x', project: core.serializeProject(p) }] }), false],
    ['a tab that does not parse beside one that does', (p) => JSON.stringify({ v: 2, tabs: [{ id: 'x', project: '{' }, { id: 'y', project: core.serializeProject(withSquare(p)) }] }), true],
    ['text that is no JSON', () => '{"v":2,', false],
  ])('from %s answers %s', (_, text, restored) => {
    const memory = memoryStorage();
    const target = windowWith(memory.storage);
    memory.storage.setItem(DESIGN_SLOT, text(target.editor.getState().project));
    expect(createSessionRestore().restoreAutosave(target)).toBe(restored);
    if (restored) expect(target.editor.getState().project.objects).toHaveLength(1);
  });
});
