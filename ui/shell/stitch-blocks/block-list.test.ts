import { describe, expect, it } from 'vitest';
import { RowClick, dropReorder, jumpStarts, rowSelection } from './block-list';
import { stitchKeyAction } from './use-stitch-keys';

const order = ['a', 'b', 'c', 'd', 'e'];

describe('the block list', () => {
  it.each<[string, string[], string, string | null, RowClick, string[]]>([
    ['a click selects the row alone', ['a', 'b'], 'c', 'a', RowClick.Replace, ['c']],
    ['Ctrl adds a row', ['a'], 'c', 'a', RowClick.Toggle, ['a', 'c']],
    ['Ctrl takes a selected row out', ['a', 'c'], 'c', 'a', RowClick.Toggle, ['a']],
    ['Shift selects down from the last clicked row', ['e'], 'd', 'b', RowClick.Range, ['e', 'b', 'c', 'd']],
    ['Shift selects up from the last clicked row', [], 'a', 'c', RowClick.Range, ['a', 'b', 'c']],
    ['Shift without a clicked row adds the row', ['e'], 'b', null, RowClick.Range, ['e', 'b']],
  ])('%s', (_name, selected, id, anchor, click, expected) => {
    expect(rowSelection(order, selected, id, anchor, click)).toEqual(expected);
  });

  it.each<[string, string[], string, number, ReturnType<typeof dropReorder>]>([
    ['down past two rows lands before the target', [], 'a', 3, { kind: 'one', from: 0, to: 2 }],
    ['up to the top', ['b'], 'd', 0, { kind: 'one', from: 3, to: 0 }],
    ['onto its own place', [], 'c', 3, null],
    ['a dragged row of a multi-selection moves them all, in list order', ['d', 'a'], 'a', 5, { kind: 'many', ids: ['a', 'd'], index: 5 }],
    ['a row outside the selection moves alone', ['d', 'a'], 'b', 5, { kind: 'one', from: 1, to: 4 }],
  ])('a drop: %s', (_name, selected, dragged, target, expected) => {
    expect(dropReorder(order, selected, dragged, target)).toEqual(expected);
  });

  it('stops the split slider at jumps that follow another command', () => {
    const at = (cmd: 'stitch' | 'jump' | 'trim') => ({ x: 0, y: 0, cmd });
    expect(jumpStarts([at('jump'), at('stitch'), at('trim'), at('jump'), at('jump'), at('stitch'), at('jump')])).toEqual([0, 3, 6]);
  });

  it.each<[string, Partial<KeyboardEvent>, ReturnType<typeof stitchKeyAction>]>([
    ['Ctrl+Z undoes', { key: 'z', ctrlKey: true }, 'undo'],
    ['Cmd+Shift+Z redoes', { key: 'Z', metaKey: true, shiftKey: true }, 'redo'],
    ['Ctrl+Y redoes', { key: 'y', ctrlKey: true }, 'redo'],
    ['Escape clears', { key: 'Escape' }, 'clear'],
    ['Backspace removes', { key: 'Backspace' }, 'remove'],
    ['Ctrl+Delete is not a removal', { key: 'Delete', ctrlKey: true }, null],
    ['Ctrl+V pastes', { key: 'v', ctrlKey: true }, 'paste'],
    ['a letter does nothing', { key: 'z' }, null],
  ])('%s', (_name, event, expected) => {
    expect(stitchKeyAction({ ctrlKey: false, metaKey: false, shiftKey: false, key: '', ...event })).toBe(expected);
  });
});
