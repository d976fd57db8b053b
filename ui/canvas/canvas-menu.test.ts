import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import type { EditorStore } from '../editor/store/editor-store';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import { setLocale } from '../messages/i18n';
import type { MenuEntry } from '../controls/ContextMenuPopup';
import { type RedworkRequestStore, createRedworkRequestStore } from '../editor/redwork-request';
import { canvasMenuEntries } from './canvas-menu';

let core: Core;
let editor: EditorStore;
let redworkRequestStore: RedworkRequestStore;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  setLocale('en');
});
beforeEach(() => {
  ({ editor } = testEditor(testEnv(core)));
  redworkRequestStore = createRedworkRequestStore();
  editor.getState().addObjects([
    fillObject(core, 'a', squarePath(0, 0, 4)),
    { ...fillObject(core, 'locked', squarePath(10, 0, 4)), locked: true },
  ]);
});

const find = (label: string, notify?: (kind: 'ok' | 'err', text: string) => void) =>
  canvasMenuEntries(editor, redworkRequestStore, { notify }).find((e): e is MenuEntry => e?.label === label)!;

describe('the canvas context menu', () => {
  it('lists the object commands in groups, without separators at the ends or twice', () => {
    editor.getState().setSelection(['a']);
    const labels = canvasMenuEntries(editor, redworkRequestStore, {}).map((e) => e?.label ?? '—');
    expect(labels.slice(0, 5)).toEqual(['Copy', 'Paste', 'Duplicate', 'Delete', '—']);
    expect(labels.at(-1)).toBe('Select all');
    expect(labels.join(' ')).not.toMatch(/— —/);
  });

  it.each([
    ['only locked objects selected', ['locked'], 'Delete', true],
    ['an unlocked one selected', ['a', 'locked'], 'Delete', false],
    ['one object to group', ['a'], 'Group', true],
    ['nothing copied yet', ['a'], 'Paste', true],
  ])('with %s, %s disabled is %s', (_name, selection, label, disabled) => {
    editor.getState().setSelection(selection);
    expect(find(label).disabled).toBe(disabled);
  });

  it('deletes only the unlocked objects of the selection', () => {
    editor.getState().setSelection(['a', 'locked']);
    find('Delete').onClick();
    expect(editor.getState().project.objects.map((o) => o.id)).toEqual(['locked']);
  });

  it('says when there are no holes to remove', () => {
    editor.getState().setSelection(['a']);
    const said: string[] = [];
    find('Remove holes', (_kind, text) => said.push(text)).onClick();
    expect(said).toHaveLength(1);
    expect(editor.getState().project.objects).toHaveLength(2);
  });
});

describe('the redwork entries of the canvas menu', () => {
  const line = (id: string, colorId: string, y: number, route?: 'redwork') => ({
    ...fillObject(core, id, { subpaths: [{ closed: false, anchors: [0, 10].map((x) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false })) }] }, colorId),
    params: { ...core.defaultStitchParams('running'), ...(route ? { route } : {}) } as ReturnType<Core['defaultStitchParams']>,
  });
  beforeEach(() => {
    editor.getState().addObjects([line('red', 'red', 20), line('blue', 'blue', 30), line('done', 'red', 40, 'redwork')]);
    redworkRequestStore.getState().close();
  });

  it('opens the request with the selected lines, the palette and the design', () => {
    editor.getState().setSelection(['red', 'blue']);
    find('Create redwork…').onClick();
    const request = redworkRequestStore.getState().request!;
    expect(request).toMatchObject({ target: 'project', ids: ['red', 'blue'], document: editor.getState().project });
    expect(request.objects.map((o) => o.id)).toEqual(['red', 'blue']);
    expect(request.palette).toBe(editor.getState().project.palette);
  });

  it.each([
    ['a fill among the lines', ['red', 'a'], true],
    ['one redwork line alone', ['done'], true],
    ['a redwork line with a line of its colour', ['red', 'done'], false],
  ])('is disabled with %s: %s', (_name, selection, disabled) => {
    editor.getState().setSelection(selection);
    expect(find('Create redwork…').disabled).toBe(disabled);
  });

  it('offers to dissolve only with a redwork line selected, into lines named as the catalogue says', () => {
    editor.getState().setSelection(['red']);
    expect(find('Dissolve redwork into lines')).toBeUndefined();
    editor.getState().setSelection(['done']);
    find('Dissolve redwork into lines').onClick();
    expect(editor.getState().project.objects.map((o) => o.name)).toContain('Line 1');
  });
});
