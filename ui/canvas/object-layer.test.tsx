import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { fillObject, squarePath } from '../editor/store/testing';
import type { DesignObject } from '../model/project';
import { createStore } from 'zustand/vanilla';
import { createGestureStore, type GestureState, type GestureStore } from '../tools';
import { DraftLayer, FramedPart, ObjectLayer, draftedKey } from './ObjectLayer';

let core: Core;
let objects: DesignObject[];
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  objects = ['a', 'b', 'c', 'd'].map((id, i) => fillObject(core, id, squarePath(i * 20, 0, 10)));
});

// Rendered to text, a store is read at its first state, so the gesture is made with its picture.
const showing = (picture: Partial<GestureState>): GestureStore =>
  createStore<GestureState>()(() => ({ ...createGestureStore().getState(), ...picture }));

const ids = (markup: string) => [...markup.matchAll(/data-object-id="([^"]+)"/g)].map((m) => m[1]);

function draw(gesture: GestureStore, framed: ReadonlySet<string> = new Set()) {
  const input = { core, objects, colours: new Map([['red', '#cc2222']]), selected: new Set<string>(), px: 4, stitchView: false, gesture };
  const part = (p: FramedPart) => renderToStaticMarkup(<svg><ObjectLayer {...input} framed={framed} part={p} /></svg>);
  return { rest: part(FramedPart.Rest), framed: part(FramedPart.Framed), drafts: renderToStaticMarkup(<svg><DraftLayer {...input} /></svg>) };
}

describe('drafts on a layer of their own', () => {
  it('draws nothing extra while no gesture shows a draft', () => {
    const shown = draw(createGestureStore(), new Set(['c']));
    expect(ids(shown.rest)).toEqual(['a', 'b', 'd']);
    expect(ids(shown.framed)).toEqual(['c']);
    expect(shown.drafts).toBe('<svg></svg>');
  });

  it('leaves drafted, carried and shifted objects out of the object layer and draws them, in design order, above it', () => {
    const gesture = showing({
      drafts: new Map([['c', squarePath(100, 100, 10)]]),
      motions: new Map([['a', [-1, 0, 0, 1, 5, 0] as const]]),
      markShift: { ids: ['d'], x: 2, y: 3 },
    });
    const shown = draw(gesture, new Set(['c']));
    expect(ids(shown.rest)).toEqual(['b']);
    expect(ids(shown.framed)).toEqual([]);
    expect(ids(shown.drafts)).toEqual(['a', 'c', 'd']);
    expect(shown.drafts).toContain('transform="matrix(-1 0 0 1 5 0)"');
    expect(shown.drafts).toContain('transform="translate(2 3)"');
    // The draft's path, not the record's.
    expect(shown.drafts).toContain('M100 100');
    expect(shown.drafts).not.toContain('M40 0');
  });

  it('keys the drafted set by ids alone, so a move that only changes paths keeps the object layer as it is', () => {
    const a = squarePath(0, 0, 1);
    const b = squarePath(5, 5, 1);
    const key = (drafts: Map<string, typeof a>, shift: readonly string[] = []) =>
      draftedKey({ drafts, motions: new Map(), markShift: shift.length ? { ids: shift, x: 0, y: 0 } : null });
    expect(key(new Map([['x', a], ['y', a]]))).toBe(key(new Map([['y', b], ['x', b]])));
    expect(key(new Map([['x', a]]))).not.toBe(key(new Map([['x', a], ['y', a]])));
    expect(key(new Map([['x', a]]), ['x'])).toBe(key(new Map([['x', a]])));
    expect(key(new Map())).toBe('');
  });
});

describe('the colour a registration mark is drawn in', () => {
  it("is the first visible stitched object's, whatever colour the mark stores", () => {
    const hidden = { ...fillObject(core, 'hidden', squarePath(0, 0, 5), 'grey'), visible: false };
    const blue = fillObject(core, 'blue', squarePath(10, 0, 5), 'blue');
    const mark = { ...fillObject(core, 'mark', squarePath(20, 0, 5), 'red'), registration: true as const, params: { mode: 'running', stitchLenMm: 2.5 } } as unknown as DesignObject;
    const colours = new Map([['grey', '#888888'], ['blue', '#2244cc'], ['red', '#cc2222']]);
    const input = { core, objects: [hidden, mark, blue], colours, selected: new Set<string>(), px: 4, stitchView: false, gesture: createGestureStore() };
    const markup = renderToStaticMarkup(<svg><ObjectLayer {...input} framed={new Set()} part={FramedPart.Rest} /></svg>);
    const markGroup = /data-object-id="mark".*?<\/g>/.exec(markup)![0];
    expect(markGroup).toContain('#2244cc');
    expect(markGroup).not.toContain('#cc2222');
  });
});
