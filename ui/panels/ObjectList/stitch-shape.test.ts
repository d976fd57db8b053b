import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import type { StitchBlock, StitchDoc } from '../../engine/operations/files';
import { readCoreWasm } from '../../engine/testing';
import { squarePath } from '../../editor/store/testing';
import { changedParams } from '../Properties/panel-edits';
import { readShapePanelFloat, readShapePanelPos, storeShapePanelPos } from './list-storage';
import { liveEditsOf, shapePanelView, shapeWork } from './stitch-shape';

const RED = { id: 'r', name: 'Red', hex: '#cc2222' };
const IDLE = shapeWork(false, null, null);

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const plain: StitchBlock = { id: 'plain', color: RED, stitches: [{ x: 0, y: 0, cmd: 'stitch' }] };
// Two pastes of one design object: the same object id under two blocks.
const live = (id: string): StitchBlock => ({
  ...plain,
  id,
  source: { object: { id: 'square', name: 'Square', path: squarePath(0, 0, 10), colorId: 'r', params: core.defaultStitchParams('fill'), visible: true, locked: false } },
});
const doc = (blocks: StitchBlock[]): StitchDoc => ({ name: 'a.dst', sourceFormat: 'dst', blocks, palette: [RED] });

describe('the shape panel of a stitch document', () => {
  it.each([
    ['without live blocks it is not shown', () => doc([plain]), ['plain'], null],
    ['with live blocks but none selected it hints', () => doc([plain, live('a')]), ['plain'], 'hint'],
    ['with a selected live block it shows its sections', () => doc([plain, live('a')]), ['plain', 'a'], 'sections'],
  ] as const)('%s', (_, make, selected, kind) => {
    expect(shapePanelView(make(), selected, IDLE)?.kind ?? null).toBe(kind);
  });

  it('names each object by its block, so an edit of one paste leaves its twin alone', () => {
    const view = shapePanelView(doc([live('a'), live('b')]), ['a', 'b'], IDLE);
    if (view?.kind !== 'sections') throw new Error('no sections');
    expect(view.objects.map((o) => o.id)).toEqual(['a', 'b']);
    const spacing = view.objects[0]!.params.mode === 'fill' ? view.objects[0]!.params.spacingMm : 0;
    const list = changedParams([view.objects[0]!], { spacingMm: spacing + 0.1 });
    expect(liveEditsOf(view.objects, list)).toEqual([{ id: 'a', patch: { params: expect.objectContaining({ mode: 'fill', spacingMm: spacing + 0.1 }) } }]);
    expect(liveEditsOf(view.objects, [{ id: 'b', params: view.objects[1]!.params }, { id: 'gone', params: view.objects[0]!.params }])).toEqual([]);
  });

  it.each([
    ['running work', [true, 'boom', null], { kind: 'busy' }],
    ['a document that moved on', [false, 'stale', null], { kind: 'stale' }],
    ['a failure', [false, 'boom', null], { kind: 'failed', message: 'boom', diagnostic: null }],
    ['nothing', [false, null, null], { kind: 'idle' }],
  ] as const)('tells %s', (_, [busy, error, diagnostic], work) => {
    expect(shapeWork(busy, error, diagnostic)).toEqual(work);
  });

  it('floats only on a stored "1" and stands at a stored position, else at its default', () => {
    const memory = (entries: Record<string, string>) => ({ getItem: (k: string) => entries[k] ?? null, setItem: (k: string, v: string) => void (entries[k] = v) });
    expect(readShapePanelFloat(memory({ 'hemforge.shapePanelFloat': '1' }))).toBe(true);
    expect(readShapePanelFloat(memory({ 'hemforge.shapePanelFloat': 'yes' }))).toBe(false);
    for (const stored of ['{"x":"1","y":2}', 'not json', '{"x":1}']) expect(readShapePanelPos(memory({ 'hemforge.shapePanelPos': stored }))).toEqual({ x: 90, y: 130 });
    const store = memory({});
    storeShapePanelPos(store, { x: 300, y: 42 });
    expect(readShapePanelPos(store)).toEqual({ x: 300, y: 42 });
  });
});
