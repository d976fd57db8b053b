import { describe, expect, it } from 'vitest';
import type { StitchBlock } from '../engine/operations/files';
import { createStitchFileStore } from '../machine-export/stitch-file-store';
import type { DesignObject } from '../model/project';
import type { ShellContext } from './shell-context';
import { stitchEditItems } from './stitch-edit-items';

const block = (id: string, source?: Partial<DesignObject>): StitchBlock => ({
  id,
  color: { id: 'c', name: 'c', hex: '#000000' },
  stitches: [{ x: 0, y: 0, cmd: 'stitch' }],
  ...(source ? { source: { object: source as DesignObject } } : {}),
});
const redwork = { locked: false, params: { mode: 'running', route: 'redwork' } } as unknown as Partial<DesignObject>;

function menuFor(blocks: StitchBlock[], selected: string[]) {
  const stitchFiles = createStitchFileStore();
  stitchFiles.getState().openDoc({ name: 'd', sourceFormat: 'dst', blocks, palette: [] });
  stitchFiles.getState().setSelection(selected);
  const said: string[] = [];
  let resized = 0;
  const context = {
    stitchFiles,
    editor: { getState: () => ({ clipboard: null }) },
    notify: (_kind: string, text: string) => said.push(text),
  } as unknown as ShellContext;
  const items = stitchEditItems(context, () => resized++);
  const item = (key: string) => items.find((i) => i.key === key);
  return { items, item, stitchFiles, said, resized: () => resized };
}

describe('the Edit menu of a stitch-file tab', () => {
  it('offers resize and delete only with selected blocks, and dissolving only for a redwork block', () => {
    const none = menuFor([block('a'), block('b', redwork)], []);
    expect([none.item('resize')!.disabled, none.item('delete')!.disabled, none.item('dissolve')]).toEqual([true, true, undefined]);
    const some = menuFor([block('a'), block('b', redwork)], ['b']);
    expect(some.items.map((i) => i.key)).toEqual(['paste', 'dissolve', 'convertLive', 'openInProject', 'resize', 'delete']);
    // Only a block without its design object can be converted.
    expect(some.item('convertLive')!.disabled).toBe(true);
    expect([some.item('resize')!.dividerBefore, some.item('delete')!.dividerBefore, some.item('delete')!.danger]).toEqual([true, true, true]);
  });

  it('opens the resize dialog and removes the selected blocks', () => {
    const menu = menuFor([block('a'), block('b')], ['a']);
    menu.item('resize')!.onSelect();
    expect(menu.resized()).toBe(1);
    menu.item('delete')!.onSelect();
    expect(menu.stitchFiles.getState().active()!.doc.blocks.map((b) => b.id)).toEqual(['b']);
  });
});
