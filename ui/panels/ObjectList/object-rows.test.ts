import { describe, expect, it } from 'vitest';
import type { DesignObject } from '../../model/project';
import {
  type ListRow,
  clickSelection,
  countText,
  draggedIds,
  dropPlace,
  groupColor,
  ithReferences,
  groupDropped,
  listRows,
  memberMoved,
  rowMoved,
  visibilityForAll,
  visualOrder,
  withMarksInPlace,
} from './object-rows';
import { readCollapsedGroups, readRegCollapsed, toggleCollapsedGroup } from './list-storage';

function obj(id: string, extra: Partial<DesignObject> = {}): DesignObject {
  return { id, name: id, path: { subpaths: [] }, colorId: 'c', params: { mode: 'running' }, visible: true, locked: false, ...extra } as DesignObject;
}

// a, [g: b … d], c, mark r at index 2: the group's members stand apart in the list.
const objects = [obj('a'), obj('b', { groupId: 'g' }), obj('r', { registration: true }), obj('c'), obj('d', { groupId: 'g' }), obj('e')];
const rows = listRows(objects);
const ids = (list: readonly DesignObject[]) => list.map((o) => o.id);

describe('rows of the object list', () => {
  it('gathers a group at its first member, leaves registration marks out and lists members in list order', () => {
    expect(rows.map((r) => (r.kind === 'object' ? r.object.id : `${r.groupId}:${ids(r.members).join('')}`))).toEqual(['a', 'g:bd', 'c', 'e']);
    expect(visualOrder(rows)).toEqual(['a', 'b', 'd', 'c', 'e']);
  });

  it('puts every registration mark back at its index, also at the end of a shorter list', () => {
    expect(withMarksInPlace(objects, ['e', 'a', 'b', 'd', 'c'])).toEqual(['e', 'a', 'r', 'b', 'd', 'c']);
    const last = [obj('a'), obj('b'), obj('r', { registration: true })];
    expect(withMarksInPlace(last, ['b', 'a'])).toEqual(['b', 'a', 'r']);
  });
});

describe('moving rows', () => {
  it('refuses to move past the ends', () => {
    expect(rowMoved(objects, rows, 'a', -1)).toBeNull();
    expect(rowMoved(objects, rows, 'e', 1)).toBeNull();
  });

  it('moves a scattered group as one row, its members adjacent and the mark kept at its index', () => {
    expect(rowMoved(objects, rows, 'group:g', 1)).toEqual(['a', 'c', 'r', 'b', 'd', 'e']);
    expect(rowMoved(objects, rows, 'c', -1)).toEqual(['a', 'c', 'r', 'b', 'd', 'e']);
  });

  it('moves a member only within its group', () => {
    expect(memberMoved(objects, rows, 'd', -1)).toEqual(['a', 'd', 'r', 'b', 'c', 'e']);
    expect(memberMoved(objects, rows, 'b', -1)).toBeNull();
    expect(memberMoved(objects, rows, 'd', 1)).toBeNull();
  });

  it('drops a dragged group before another row, or not at all where it already is', () => {
    expect(groupDropped(objects, rows, 'g', 'a')).toEqual(['b', 'd', 'r', 'a', 'c', 'e']);
    expect(groupDropped(objects, rows, 'g', null)).toEqual(['a', 'c', 'r', 'e', 'b', 'd']);
    expect(groupDropped(objects, rows, 'g', 'c')).toBeNull();
    expect(groupDropped(objects, rows, 'g', 'b')).toBeNull();
  });
});

describe('where a drop lands', () => {
  const none = new Set<string>();
  it.each<[string, Parameters<typeof dropPlace>[3], ReadonlySet<string>, ReturnType<typeof dropPlace>]>([
    ['the upper half of a row', { id: 'c', zone: 'upper' }, none, { beforeId: 'c', groupId: null }],
    ['the lower half of a row: before the next in visual order', { id: 'a', zone: 'lower' }, none, { beforeId: 'b', groupId: null }],
    ['the lower half of a member: in its group', { id: 'b', zone: 'lower' }, none, { beforeId: 'd', groupId: 'g' }],
    ['the lower half of the last row: the end', { id: 'e', zone: 'lower' }, none, { beforeId: null, groupId: null }],
    ['a row that is dragged', { id: 'c', zone: 'upper' }, new Set(['a', 'c']), null],
    ['the lower half skips dragged rows', { id: 'd', zone: 'lower' }, new Set(['c']), { beforeId: 'e', groupId: 'g' }],
    ['the top of a group head: before it, outside', { groupId: 'g', zone: 'headTop' }, none, { beforeId: 'b', groupId: null }],
    ['the middle of a group head: into the group', { groupId: 'g', zone: 'headMiddle' }, none, { beforeId: 'b', groupId: 'g' }],
    ['the bottom of a group head: after its last member, outside', { groupId: 'g', zone: 'headBottom' }, new Set(['a']), { beforeId: 'e', groupId: null }],
    ['the head of a group dragged whole', { groupId: 'g', zone: 'headMiddle' }, new Set(['b', 'd']), null],
  ])('%s', (_name, over, dragged, place) => {
    expect(dropPlace(objects, rows, dragged, over)).toEqual(place);
  });

  it('carries the selection when the dragged row is one of several selected, else the row or the group', () => {
    const row = rows[0]!;
    expect(draggedIds(row, ['c', 'a'])).toEqual(['c', 'a']);
    expect(draggedIds(row, ['a'])).toEqual(['a']);
    expect(draggedIds(row, ['c', 'e'])).toEqual(['a']);
    expect(draggedIds(rows[1] as ListRow, ['a', 'c'])).toEqual(['b', 'd']);
  });
});

describe('selecting rows', () => {
  const visual = visualOrder(rows);
  it.each<[string, string[], string | null, string[], { shift: boolean; toggle: boolean }, string[]]>([
    ['a plain click selects the row', ['a'], 'a', ['c'], { shift: false, toggle: false }, ['c']],
    ['a group row selects its members', [], null, ['b', 'd'], { shift: false, toggle: false }, ['b', 'd']],
    ['Shift selects the visual range from the anchor', ['a'], 'a', ['c'], { shift: true, toggle: false }, ['a', 'b', 'd', 'c']],
    ['Shift upwards', ['e'], 'e', ['d'], { shift: true, toggle: false }, ['d', 'c', 'e']],
    ['Ctrl adds', ['a'], 'a', ['e'], { shift: false, toggle: true }, ['a', 'e']],
    ['Ctrl removes a row that is all selected', ['a', 'b', 'd'], 'a', ['b', 'd'], { shift: false, toggle: true }, ['a']],
    ['Shift with Ctrl toggles', ['a'], 'a', ['c'], { shift: true, toggle: true }, ['a', 'c']],
  ])('%s', (_name, selection, anchor, clicked, modifiers, expected) => {
    expect(clickSelection(visual, selection, anchor, clicked, modifiers).selection).toEqual(expected);
  });
});

describe('show all and hide all', () => {
  it('shows the hidden unlocked objects and leaves a locked hidden one hidden', () => {
    const list = [obj('a', { visible: false }), obj('b'), obj('c', { visible: false, locked: true })];
    expect(visibilityForAll(list)).toEqual([{ id: 'a', partial: { visible: true } }]);
  });

  it('hides every unlocked object when none is hidden', () => {
    const list = [obj('a'), obj('b', { locked: true })];
    expect(visibilityForAll(list)).toEqual([{ id: 'a', partial: { visible: false } }]);
  });
});

describe('what the rows show', () => {
  it.each<[number, string]>([[999, '999'], [1000, '1K'], [12_345, '12K'], [12_500, '13K']])('the count %d as %s', (n, text) => {
    expect(countText(n)).toBe(text);
  });

  it('colours a group from its id: hash 31 over the characters, kept unsigned', () => {
    // "g" is 103 → 103 mod 8 = 7 → hue 95; the long id overflows 32 bits on the way.
    expect(groupColor('g')).toBe('hsl(95, 75%, 55%)');
    const id = 'f3b1c2d4-0000-4a5b-9c8d-7e6f5a4b3c2d';
    let h = 0;
    for (const ch of id) h = (h * 31 + ch.charCodeAt(0)) % 2 ** 32;
    expect(groupColor(id)).toBe(`hsl(${[210, 25, 130, 275, 55, 330, 175, 95][h % 8]}, 75%, 55%)`);
  });
});

describe('in-the-hoop references', () => {
  it('names the in-the-hoop objects that list an object as a prepared part or in a step, once each', () => {
    const ith = (id: string, name: string, parts: string[], steps: string[][]) =>
      obj(id, { name, params: { mode: 'ith', preparedPartIds: parts, steps: steps.map((objectIds, i) => ({ id: `s${i}`, kind: 'motif', objectIds })) } as never });
    const refs = ithReferences([ith('bag', 'Bag', ['flap'], [['motif', 'flap']]), ith('case', 'Case', [], [['motif']]), obj('motif'), obj('flap')]);
    expect(Object.fromEntries(refs)).toEqual({ flap: ['Bag'], motif: ['Bag', 'Case'] });
  });
});

describe('the stored collapsed groups', () => {
  function memory(initial: Record<string, string> = {}, failing = false) {
    const data = new Map(Object.entries(initial));
    return {
      data,
      getItem: (k: string) => data.get(k) ?? null,
      setItem: (k: string, v: string) => {
        if (failing) throw new Error('quota');
        data.set(k, v);
      },
    };
  }

  it('stores each toggle and reads it back', () => {
    const storage = memory();
    const one = toggleCollapsedGroup(storage, readCollapsedGroups(storage), 'g1');
    toggleCollapsedGroup(storage, one, 'g2');
    expect([...readCollapsedGroups(storage)]).toEqual(['g1', 'g2']);
    toggleCollapsedGroup(storage, readCollapsedGroups(storage), 'g1');
    expect([...readCollapsedGroups(storage)]).toEqual(['g2']);
  });

  it.each<[string, string]>([['not JSON', '{oops'], ['not a list', '{"g":1}']])('reads %s as nothing collapsed', (_name, text) => {
    expect(readCollapsedGroups(memory({ 'hemforge.collapsedGroups': text })).size).toBe(0);
  });

  it('keeps the toggle for the run when the store cannot be written', () => {
    expect([...toggleCollapsedGroup(memory({}, true), new Set(), 'g')]).toEqual(['g']);
  });

  it('keeps the registration section collapsed unless stored open', () => {
    expect(readRegCollapsed(memory())).toBe(true);
    expect(readRegCollapsed(memory({ 'hemforge.regCollapsed': '0' }))).toBe(false);
  });
});
