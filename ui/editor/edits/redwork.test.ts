import { describe, expect, it } from 'vitest';
import type { DesignObject } from '../../model/project';
import type { RunningParams } from '../../model/stitch-params';
import { canMergeIntoRedwork, mergeIntoRedwork, splitRedwork } from './redwork';

const segment = (x: number) => ({
  closed: false,
  anchors: [
    { p: { x, y: 0 }, hIn: null, hOut: null, smooth: false },
    { p: { x, y: 10 }, hIn: null, hOut: null, smooth: false },
  ],
});

function line(id: string, colorId: string, params: Partial<RunningParams> = {}, extra: Partial<DesignObject> = {}): DesignObject {
  return {
    id,
    name: id,
    path: { subpaths: [segment(id.charCodeAt(0))] },
    colorId,
    params: { mode: 'running', stitchLenMm: 2.5, ...params },
    visible: true,
    locked: false,
    ...extra,
  };
}

describe('redwork merge', () => {
  it('groups by colour at the place of each colour’s first object', () => {
    const objects = [line('r1', 'red', { bean: true }), line('b', 'blue'), line('r2', 'red'), line('x', 'red')];
    const merged = mergeIntoRedwork(objects, ['r2', 'b', 'r1'], { gapMm: 2, stitchLenMm: 0.5, name: 'Redwork' })!;
    expect(merged.objects.map((o) => o.id)).toEqual(['r1', 'b', 'x']);
    expect(merged.selection).toEqual(['r1', 'b']);
    expect(merged.removed).toEqual(['r2']);
    const red = merged.objects[0]!;
    expect(red.name).toBe('Redwork');
    expect(red.path.subpaths).toEqual([...objects[0]!.path.subpaths, ...objects[2]!.path.subpaths]);
    // A 2 mm gap is stored as 1 mm, a 0.5 mm stitch as 1 mm; bean and basting go.
    expect(red.params).toEqual({ mode: 'running', stitchLenMm: 1, route: 'redwork', redworkGapMm: 1, style: 'plain' });
  });

  it.each([
    ['one redwork object alone', [line('a', 'red', { route: 'redwork' })], ['a'], false],
    ['two redwork objects of one colour', [line('a', 'red', { route: 'redwork' }), line('b', 'red', { route: 'redwork' })], ['a', 'b'], true],
    ['a plain running line', [line('a', 'red')], ['a'], true],
    ['an empty selection', [line('a', 'red')], [], false],
    ['an id that names nothing', [line('a', 'red')], ['a', 'gone'], false],
    ['a centerline route', [line('a', 'red', { route: 'centerline' })], ['a'], false],
    ['a locked line', [line('a', 'red', {}, { locked: true })], ['a'], false],
    ['a hidden line', [line('a', 'red', {}, { visible: false })], ['a'], false],
    ['a linked copy', [line('a', 'red', {}, { symmetry: { linkId: 'l', sourceId: 'a', variant: 0 } })], ['a'], false],
    ['a fill', [{ ...line('a', 'red'), params: { mode: 'fill' } as unknown as RunningParams }], ['a'], false],
    ['a single point', [{ ...line('a', 'red'), path: { subpaths: [{ closed: false, anchors: [segment(0).anchors[0]!] }] } }], ['a'], false],
  ])('%s: %s', (_, objects, ids, allowed) => {
    expect(canMergeIntoRedwork(objects, ids)).toBe(allowed);
    expect(mergeIntoRedwork(objects, ids, { gapMm: 0.5, stitchLenMm: 2.5, name: 'R' }) !== undefined).toBe(allowed);
  });
});

describe('redwork split', () => {
  it('gives one running line per subpath, the first keeping the id', () => {
    const redwork = {
      ...line('w', 'red', { route: 'redwork', redworkGapMm: 0.5 }),
      path: { subpaths: [segment(0), segment(5), segment(9)] },
    };
    let n = 0;
    const split = splitRedwork([line('a', 'blue'), redwork], ['w'], 'B', () => `new-${++n}`)!;
    expect(split.objects.map((o) => [o.id, o.name])).toEqual([
      ['a', 'a'],
      ['w', 'B 1'],
      ['new-1', 'B 2'],
      ['new-2', 'B 3'],
    ]);
    expect(split.selection).toEqual(['w', 'new-1', 'new-2']);
    expect(split.objects[3]!.path.subpaths).toEqual([segment(9)]);
    expect(split.objects[1]!.params).toEqual({ mode: 'running', stitchLenMm: 2.5 });
  });

  it('splits nothing that is not an unlocked redwork object, and nothing under symmetry', () => {
    const redwork = line('w', 'red', { route: 'redwork' });
    expect(splitRedwork([line('a', 'red')], ['a'], 'B', () => 'n')).toBeUndefined();
    expect(splitRedwork([{ ...redwork, locked: true }], ['w'], 'B', () => 'n')).toBeUndefined();
    const linked = { ...redwork, symmetry: { linkId: 'l', sourceId: 'w', variant: 0 } };
    expect(splitRedwork([linked], ['w'], 'B', () => 'n')).toBeUndefined();
  });
});
