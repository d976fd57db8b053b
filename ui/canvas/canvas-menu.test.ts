import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import type { EditorStore } from '../editor/store/editor-store';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import { setLocale } from '../messages/i18n';
import type { MenuEntry } from '../controls/ContextMenuPopup';
import { canvasMenuEntries } from './canvas-menu';

let core: Core;
let editor: EditorStore;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  setLocale('en');
});
beforeEach(() => {
  ({ editor } = testEditor(testEnv(core)));
  editor.getState().addObjects([
    fillObject(core, 'a', squarePath(0, 0, 4)),
    { ...fillObject(core, 'locked', squarePath(10, 0, 4)), locked: true },
  ]);
});

const find = (label: string, notify?: (kind: 'ok' | 'err', text: string) => void) =>
  canvasMenuEntries(editor, { notify }).find((e): e is MenuEntry => e?.label === label)!;

describe('the canvas context menu', () => {
  it('lists the object commands in groups, without separators at the ends or twice', () => {
    editor.getState().setSelection(['a']);
    const labels = canvasMenuEntries(editor, {}).map((e) => e?.label ?? '—');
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
