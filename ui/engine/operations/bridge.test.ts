import { describe, expect, it } from 'vitest';
import { type OperationTable, bindOperations } from './bridge';

interface Cells {
  cells(objects: readonly object[], hoop: object, view: object): number[];
}

const TABLE: OperationTable<Cells> = { cells: { cache: 'first-argument-and-text' } };

function counted() {
  const crossings: unknown[][] = [];
  const core = bindOperations(TABLE, (_name, _operation, args) => {
    crossings.push([...args]);
    return [crossings.length];
  });
  return { core, crossings };
}

describe('an operation kept by its first argument and the text of the others', () => {
  it('crosses once for the same record and equal other arguments, again for any other', () => {
    const { core, crossings } = counted();
    const objects = [{ id: 'a' }];
    const first = core.cells(objects, { w: 100 }, { offset: 0 });
    expect(core.cells(objects, { w: 100 }, { offset: 0 })).toBe(first);
    const cases: [string, readonly object[], object, object][] = [
      ['another hoop', objects, { w: 130 }, { offset: 0 }],
      ['another view', objects, { w: 100 }, { offset: 1 }],
      ['a view at -0', objects, { w: 100 }, { offset: -0 }],
      ['a view at NaN', objects, { w: 100 }, { offset: Number.NaN }],
      ['equal objects in another record', [{ id: 'a' }], { w: 100 }, { offset: 0 }],
    ];
    for (const [name, records, hoop, view] of cases) {
      const before = crossings.length;
      expect(core.cells(records, hoop, view), name).not.toBe(first);
      expect(crossings.length, name).toBe(before + 1);
    }
    expect(core.cells(objects, { w: 100 }, { offset: 0 })).toBe(first);
  });

  it('keeps no failure and no promise', async () => {
    let fail = true;
    let pending = false;
    const core = bindOperations(TABLE, () => {
      if (fail) throw new Error('core refused');
      return pending ? Promise.resolve([1]) : [2];
    });
    const objects = [{ id: 'a' }];
    expect(() => core.cells(objects, {}, {})).toThrow('core refused');
    fail = false;
    pending = true;
    const promised = core.cells(objects, {}, {}) as unknown as Promise<number[]>;
    expect(await promised).toEqual([1]);
    pending = false;
    expect(core.cells(objects, {}, {})).toEqual([2]);
  });
});
