import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import { setLocale } from '../messages/i18n';
import type { DocumentWindow } from '../window/document-window';
import { ProtectedDocumentError } from './protected-documents';
import { readRecents } from './recent-designs';
import type { StitchDoc } from '../engine/operations/files';
import type { BackgroundImage } from '../model/project';
import type { RecoveryStorage } from '../window/recovery-slots';
import { createSaveClient } from './save-client';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});
beforeEach(() => setLocale('en'));

interface SaveCall {
  kind: string;
  name: string;
  knownPath: string | null | undefined;
  queueKey: string;
  forceDialog: boolean;
  json: string;
}

function setUp(answer: (call: SaveCall) => Promise<string | null>, names: (string | null)[] = []) {
  const slots = new Map<string, string>();
  const storage: RecoveryStorage = {
    getItem: (slot) => slots.get(slot) ?? null,
    setItem: (slot, text) => void slots.set(slot, text),
    removeItem: (slot) => void slots.delete(slot),
  };
  const { editor, stitchFiles } = testEditor(testEnv(core));
  const toasts: [string, string][] = [];
  const target: DocumentWindow = { core, editor, stitchFiles, storage, notify: (kind, text) => toasts.push([kind, text]) };
  const calls: SaveCall[] = [];
  const asked: number[] = [];
  const saves = createSaveClient(target, {
    askDesignName: async () => {
      asked.push(1);
      return names.shift() ?? null;
    },
    saveThroughHost: (kind, json, _preview, name, knownPath, queueKey, forceDialog) => {
      const call = { kind, json, name, knownPath, queueKey, forceDialog };
      calls.push(call);
      return answer(call);
    },
  });
  return { target, editor, stitchFiles, toasts, calls, asked, saves, storage };
}

describe('saving a design', () => {
  it('asks for a name once for an unnamed design, then names the tab after the written file', async () => {
    const { editor, saves, calls, toasts, asked, storage } = setUp(async () => '/home/a/Tulip.tsr', ['  Rose  ']);
    editor.getState().setDesignName('Neues Design');
    editor.getState().commit({ ...editor.getState().project, objects: [fillObject(core, 'a', squarePath(0, 0, 5))] });
    await saves.saveProject('save');
    expect(asked).toHaveLength(1);
    expect(calls[0]).toMatchObject({ kind: 'project', name: 'Rose.tsr', knownPath: null, forceDialog: false, queueKey: `project:${editor.getState().activeTabId}` });
    expect(JSON.parse(calls[0]!.json).project.designName).toBe('Rose');
    const state = editor.getState();
    expect([state.project.designName, state.filePath, state.isDirty()]).toEqual(['Tulip', '/home/a/Tulip.tsr', false]);
    expect(toasts).toEqual([['ok', 'Rose.tsr saved.']]);
    expect(readRecents(storage).map((entry) => entry.name)).toEqual(['Tulip']);

    await saves.saveProject('saveAs');
    expect(calls[1]).toMatchObject({ knownPath: '/home/a/Tulip.tsr', forceDialog: true });
  });

  it('remembers a skipped nudge for the window, and Save as never nudges', async () => {
    const { editor, saves, asked } = setUp(async () => null);
    editor.getState().setDesignName('Neues Design');
    await saves.saveProject('saveAs');
    expect(asked).toHaveLength(0);
    await saves.saveProject('save');
    await saves.saveProject('save');
    expect(asked).toHaveLength(1);
    expect(editor.getState().project.designName).toBe('Neues Design');
  });

  it('keeps the tab dirty and its file when the save fails or is cancelled, and says why it failed', async () => {
    const outcomes: (() => Promise<string | null>)[] = [
      async () => null,
      async () => {
        throw new ProtectedDocumentError('documents.authentication');
      },
    ];
    const { editor, saves, toasts } = setUp(() => outcomes.shift()!());
    editor.getState().setDesignName('Rose');
    editor.getState().setFilePath('/home/a/old.tsr');
    await saves.saveProject('save');
    await saves.saveProject('save');
    expect([editor.getState().filePath, editor.getState().isDirty()]).toEqual(['/home/a/old.tsr', true]);
    expect(toasts).toEqual([['err', 'Export failed: The file is damaged or was changed outside Tessaryn.']]);
  });
});

// The reader refuses a text over 64 MiB (core's own test holds the writer to
// the byte); a backdrop picture of that many characters is over it.
const READER_LIMIT = 64 * 1024 * 1024;
const backdrop = (length: number): BackgroundImage => ({
  dataUrl: `data:image/png;base64,${'A'.repeat(length)}`, xMm: 0, yMm: 0, widthMm: 10, heightMm: 10, opacity: 1, visible: true,
});

describe('a document too large to be opened again', () => {
  it('is refused with its message before anything is written, the tab keeping its work unsaved', async () => {
    const { editor, saves, calls, toasts } = setUp(async () => '/home/a/Rose.tsr');
    editor.getState().setDesignName('Rose');
    editor.getState().setFilePath('/home/a/Rose.tsr');
    const over = { ...editor.getState().project, image: backdrop(READER_LIMIT) };
    editor.getState().commit(over);
    await saves.saveProject('save');
    expect(calls).toHaveLength(0);
    expect(toasts).toEqual([
      ['err', 'This document is too large to be opened again, so it was not saved. Your work is still open: make it smaller, for example without the backdrop picture, and save again.'],
    ]);
    expect(editor.getState().project === over).toBe(true);
    expect([editor.getState().filePath, editor.getState().isDirty()]).toEqual(['/home/a/Rose.tsr', true]);
  }, 120_000);

  it('refuses a stitch document in German too, leaving it unsaved', async () => {
    setLocale('de');
    const { stitchFiles, saves, calls, toasts } = setUp(async () => '/home/a/rose.tsrstitch');
    const doc: StitchDoc = { name: 'rose', sourceFormat: 'dst', blocks: [], palette: [] };
    stitchFiles.getState().openDoc(doc, 's1', '/home/a/rose.tsrstitch');
    const big = { ...doc, name: 'r'.repeat(READER_LIMIT) };
    stitchFiles.getState().edit(big);
    await saves.saveFront('save');
    expect(calls).toHaveLength(0);
    expect(toasts[0]![1]).toMatch(/^Dieses Dokument ist zu groß, um wieder geöffnet zu werden/);
    const tab = stitchFiles.getState().docs.s1!;
    expect([tab.doc === big, tab.doc === tab.saved]).toEqual([true, false]);
  }, 120_000);
});

describe('saving a stitch document', () => {
  it('suggests the stem with ".tsrstitch" and takes the written file name as the document name', async () => {
    const { stitchFiles, saves, calls, toasts } = setUp(async () => '/home/a/rose2.tsrstitch');
    stitchFiles.getState().openDoc({ name: 'rose.dst', sourceFormat: 'dst', blocks: [], palette: [] }, 's1', '/home/a/rose.dst');
    await saves.saveFront('save');
    expect(calls[0]).toMatchObject({ kind: 'stitch', name: 'rose.tsrstitch', knownPath: '/home/a/rose.dst', queueKey: 'stitch:s1' });
    const tab = stitchFiles.getState().docs.s1!;
    expect([tab.doc.name, tab.filePath, tab.doc === tab.saved]).toEqual(['rose2', '/home/a/rose2.tsrstitch', true]);
    expect(toasts).toEqual([]);
  });
});
