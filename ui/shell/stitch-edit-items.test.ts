import { describe, expect, it } from 'vitest';
import type { StitchBlock } from '../engine/operations/files';
import type { ObjectClipboard } from '../editor/store/editor-state';
import { type StitchEngine, createStitchFileStore } from '../stitch-files/stitch-file-store';
import type { DesignObject, Project } from '../model/project';
import type { ShellContext } from '../window/shell-context';
import { clipboardLiveItems, stitchEditItems } from './stitch-edit-items';

const block = (id: string, source?: Partial<DesignObject>): StitchBlock => ({
  id,
  color: { id: 'c', name: 'c', hex: '#000000' },
  stitches: [{ x: 0, y: 0, cmd: 'stitch' }],
  ...(source ? { source: { object: source as DesignObject } } : {}),
});
const redwork = { locked: false, params: { mode: 'running', route: 'redwork' } } as unknown as Partial<DesignObject>;
const object = (id: string, mode: string, colorId: string, extra: Partial<DesignObject> = {}) => ({ id, colorId, params: { mode }, ...extra }) as unknown as DesignObject;

function menuFor(blocks: StitchBlock[], selected: string[], clipboard: ObjectClipboard | null = null, tabsFull = false, recognise: () => unknown = () => null) {
  const engine = {
    colorIdentityKey: (c: { hex: string }) => c.hex,
    newProject: () => ({}) as Project,
    transformStitches: () => [],
    mapForEdit: () => ({ objects: [] }),
    mergePalette: (p: unknown[], a: unknown[]) => [...p, ...a],
    jumpPieces: (s: unknown[]) => [[0, s.length]],
    recogniseStitchPiece: recognise,
  };
  const stitchFiles = createStitchFileStore(undefined, () => engine as unknown as StitchEngine);
  stitchFiles.getState().openDoc({ name: 'd', sourceFormat: 'dst', blocks, palette: [] });
  stitchFiles.getState().setSelection(selected);
  const said: string[] = [];
  const opened: Project[] = [];
  let resized = 0;
  const context = {
    stitchFiles,
    editor: { getState: () => ({ clipboard, tabLimitReached: () => tabsFull, openProjectInNewTab: (p: Project) => opened.push(p) }) },
    notify: (_kind: string, text: string) => said.push(text),
  } as unknown as ShellContext;
  const items = () => stitchEditItems(context, () => resized++);
  const item = (key: string) => items().find((i) => i.key === key);
  return { items, item, stitchFiles, said, opened, resized: () => resized };
}

describe('the Edit menu of a stitch-file tab', () => {
  it('offers resize and delete only with selected blocks, and dissolving only for a redwork block', () => {
    const none = menuFor([block('a'), block('b', redwork)], []);
    expect([none.item('resize')!.disabled, none.item('delete')!.disabled, none.item('dissolve')]).toEqual([true, true, undefined]);
    const some = menuFor([block('a'), block('b', redwork)], ['b']);
    expect(some.items().map((i) => i.key)).toEqual(['paste', 'dissolve', 'convertLive', 'openInProject', 'resize', 'delete']);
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

  it('holds back the commands that start stitching while the document is being stitched', () => {
    const menu = menuFor([block('a'), block('b', redwork)], ['b'], { objects: [object('o', 'fill', 'c')], colors: [], symmetryData: {} } as unknown as ObjectClipboard);
    expect(['paste', 'dissolve', 'openInProject', 'resize'].map((key) => menu.item(key)!.disabled)).toEqual([false, false, false, false]);
    menu.stitchFiles.setState({ liveWorkBusy: true });
    expect(['paste', 'dissolve', 'openInProject', 'resize', 'delete'].map((key) => menu.item(key)!.disabled)).toEqual([true, true, true, true, false]);
  });

  it('opens the live blocks as a new design and leaves the stitch-file view, when a tab is free', () => {
    const plain = menuFor([block('a')], []);
    expect(plain.item('openInProject')!.disabled).toBe(true);

    const full = menuFor([block('a', redwork)], [], null, true);
    full.item('openInProject')!.onSelect();
    expect([full.opened.length, full.said.length, full.stitchFiles.getState().activeId !== null]).toEqual([0, 1, true]);

    const menu = menuFor([block('a', redwork), block('b')], []);
    menu.item('openInProject')!.onSelect();
    expect(menu.opened.map((p) => p.objects.map((o) => o.id))).toEqual([['a']]);
    expect(menu.stitchFiles.getState().activeId).toBeNull();
  });
});

describe('converting plain blocks from the Edit menu', () => {
  it('makes a recognised block live, says when nothing was recognised, and shows a failure', () => {
    const line = { object: object('o', 'running', 'c', { name: 'Linie' }), stitches: [{ x: 1, y: 1, cmd: 'stitch' }] };
    const found = menuFor([block('a')], ['a'], null, false, () => line);
    found.item('convertLive')!.onSelect();
    expect(found.stitchFiles.getState().active()!.doc.blocks[0]!.source?.object.id).toBe('o');
    expect(found.said).toEqual([]);

    const none = menuFor([block('a')], ['a']);
    none.item('convertLive')!.onSelect();
    expect(none.said).toEqual(['No running lines or fills were recognised in the selected stitches.']);

    const failing = menuFor([block('a')], ['a'], null, false, () => {
      throw new Error('Calculation failed');
    });
    failing.item('convertLive')!.onSelect();
    expect(failing.said).toHaveLength(1);
    expect(failing.stitchFiles.getState().active()!.past).toEqual([]);
  });
});

describe('the design clipboard handed to a stitch document', () => {
  it('leaves out unstitched objects and registration marks and gives a colour the clipboard lacks a grey thread', () => {
    const red = { id: 'red', name: 'Red', hex: '#cc2222' };
    const clipboard = {
      objects: [object('f', 'fill', 'red'), object('n', 'none', 'red'), object('m', 'running', 'red', { registration: true } as Partial<DesignObject>), object('l', 'running', 'gone')],
      colors: [red],
      symmetryData: {},
    } as unknown as ObjectClipboard;
    expect(clipboardLiveItems(clipboard).map((item) => [item.object.id, item.color])).toEqual([
      ['f', red],
      ['l', { id: 'gone', hex: '#808080', name: 'Faden' }],
    ]);
    expect(clipboardLiveItems(null)).toEqual([]);
  });
});
