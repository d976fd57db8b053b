import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import type { StitchBlock, StitchDoc } from '../../engine/operations/files';
import { readCoreWasm } from '../../engine/testing';
import { projectRedworkRequest, createRedworkRequestStore } from '../../editor/redwork-request';
import type { EditorStore } from '../../editor/store/editor-store';
import { testEditor, testEnv } from '../../editor/store/testing';
import { type StitchFileStore, createStitchFileStore } from '../../stitch-files/stitch-file-store';
import type { Point } from '../../model/path';
import type { DesignObject } from '../../model/project';
import { applyRedwork, colourGroups, initialStitchLength, pictureColours, pictureFrame, previewTotals } from './redwork-dialog';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const OPTIONS = { name: 'Redwork', gapMm: 0.5, stitchLenMm: 2 };

function line(id: string, colorId: string, points: readonly Point[]): DesignObject {
  const anchors = points.map((p) => ({ p, hIn: null, hOut: null, smooth: false }));
  return { id, name: id, path: { subpaths: [{ closed: false, anchors }] }, colorId, params: core.defaultStitchParams('running'), visible: true, locked: false };
}

const lines = () => [
  line('r1', 'red', [{ x: 0, y: 0 }, { x: 10, y: 0 }]),
  line('b1', 'blue', [{ x: 0, y: 5 }, { x: 10, y: 5 }]),
  line('r2', 'red', [{ x: 0, y: 10 }, { x: 10, y: 10 }]),
  line('r3', 'red', [{ x: 0, y: 15 }, { x: 10, y: 20 }]),
];

describe('the redwork request and its colour groups', () => {
  it('groups three red lines and one blue line into two groups in first-seen order, all subpaths in each', () => {
    const palette = [{ id: 'red', name: 'Red', hex: '#cc2222' }];
    const groups = colourGroups(lines(), palette);
    expect(groups.map((g) => [g.colorId, g.hex, g.path.subpaths.length])).toEqual([
      ['red', '#cc2222', 3],
      ['blue', '#111111', 1],
    ]);
  });

  it('holds one request at a time', () => {
    const store = createRedworkRequestStore();
    const project = { ...core.newProject({}), objects: lines() };
    store.getState().open(projectRedworkRequest(project, ['r1']));
    store.getState().open(projectRedworkRequest(project, ['r1', 'b1']));
    expect(store.getState().request).toMatchObject({ target: 'project', ids: ['r1', 'b1'] });
    expect(store.getState().request!.objects.map((o) => o.id)).toEqual(['r1', 'b1']);
    store.getState().close();
    expect(store.getState().request).toBeNull();
  });

  it('starts with the first source stitch length when it is a running line, else the default', () => {
    const [first] = lines();
    expect(initialStitchLength([{ ...first!, params: { ...first!.params, stitchLenMm: 3.3 } as DesignObject['params'] }], 2.5)).toBe(3.3);
    expect(initialStitchLength([{ ...first!, params: core.defaultStitchParams('fill') }], 2.5)).toBe(2.5);
  });

  it('frames the lines with 4 % of the larger side, at least 1 mm, and chooses the ground by contrast', () => {
    expect(pictureFrame([{ minX: 0, minY: 0, maxX: 100, maxY: 50 }, null])).toEqual({ x: -4, y: -4, w: 108, h: 58 });
    expect(pictureFrame([{ minX: 0, minY: 0, maxX: 10, maxY: 5 }])).toEqual({ x: -1, y: -1, w: 12, h: 7 });
    expect(pictureFrame([null])).toBeNull();
    const groups = colourGroups(lines(), [{ id: 'red', name: 'Red', hex: '#ffff00' }]);
    const lightOnLight = (hex: string) => (hex === '#ffff00' ? 'dark' : 'light');
    expect(pictureColours(groups, lightOnLight).background).toBe('#262a33');
    expect(pictureColours(groups, () => 'light').background).toBe('#ffffff');
  });

  it('sums the routes, jumps and connectors of every group', () => {
    const route = (componentCount: number, jumpCount: number, connectors: number) => ({
      starts: [],
      connectors: Array.from({ length: connectors }, () => [{ x: 0, y: 0 }]),
      jumpCount,
      sourceLengthMm: 0,
      routeLengthMm: 0,
      componentCount,
    });
    expect(previewTotals([route(2, 1, 0), route(1, 0, 3)])).toEqual({ routes: 3, jumps: 1, connectors: 3 });
  });
});

describe('applying the redwork to the design it was made for', () => {
  let editor: EditorStore;
  let stitchFiles: StitchFileStore;
  beforeEach(() => {
    ({ editor, stitchFiles } = testEditor(testEnv(core)));
    editor.getState().addObjects(lines());
  });

  it('merges the lines per colour in one undo step', async () => {
    const request = projectRedworkRequest(editor.getState().project, ['r1', 'b1', 'r2']);
    const steps = editor.getState().past.length;
    expect(await applyRedwork(request, OPTIONS, { editor, stitchFiles })).toBe('done');
    const objects = editor.getState().project.objects;
    expect(objects.map((o) => [o.id, o.params.mode === 'running' && o.params.route])).toEqual([
      ['r1', 'redwork'],
      ['b1', 'redwork'],
      ['r3', undefined],
    ]);
    expect(objects[0]!.path.subpaths.length).toBe(2);
    expect(editor.getState().past.length).toBe(steps + 1);
  });

  it('refuses as stale once the design changed, and changes nothing', async () => {
    const request = projectRedworkRequest(editor.getState().project, ['r1', 'r2']);
    editor.getState().updateObject('b1', { name: 'moved on' });
    const before = editor.getState().project;
    expect(await applyRedwork(request, OPTIONS, { editor, stitchFiles })).toBe('stale');
    expect(editor.getState().project).toBe(before);
  });
});

describe('redwork in a stitch document', () => {
  const block = (id: string, object: DesignObject | null, hex = '#cc2222'): StitchBlock => ({
    id,
    color: { id: hex === '#cc2222' ? 'red' : 'blue', name: id, hex },
    stitches: [
      { x: 0, y: 0, cmd: 'stitch' },
      { x: 1, y: 0, cmd: 'stitch' },
    ],
    ...(object ? { source: { object } } : {}),
  });
  const doc = (blocks: StitchBlock[]): StitchDoc => ({ name: 'd', sourceFormat: 'dst', blocks, palette: [] });
  const baked = [[{ x: 5, y: 5, cmd: 'stitch' as const }]];

  it('bakes the merged line and replaces the blocks of its colour, selecting it', async () => {
    const [r1, , r2] = lines();
    const files = createStitchFileStore(undefined, () => null, async (objects) => objects.map(() => baked[0]!));
    files.getState().openDoc(doc([block('A', r1!), block('B', r2!), block('C', null)]));
    const request = { target: 'stitch' as const, document: files.getState().active()!.doc, ids: ['A', 'B'], objects: [], palette: [] };
    const { editor } = testEditor(testEnv(core));
    expect(await applyRedwork(request, OPTIONS, { editor, stitchFiles: files })).toBe('done');
    const tab = files.getState().active()!;
    expect(tab.doc.blocks.map((b) => b.id)).toEqual(['A', 'C']);
    expect(tab.doc.blocks[0]).toMatchObject({ name: 'Redwork', stitches: baked[0] });
    expect(tab.doc.blocks[0]!.source!.object.params).toMatchObject({ route: 'redwork', redworkGapMm: 0.5 });
    expect(tab.selectedIds).toEqual(['A']);
    expect(tab.past.length).toBe(1);
  });

  it('drops the result as stale when a worked-on block was hidden while baking, and refuses plain blocks', async () => {
    const [r1, , r2] = lines();
    let release!: () => void;
    const files = createStitchFileStore(undefined, () => null, (objects) => new Promise((resolve) => (release = () => resolve(objects.map(() => baked[0]!)))));
    files.getState().openDoc(doc([block('A', r1!), block('B', r2!), block('C', null)]));
    const started = files.getState().createRedwork(['A', 'B'], OPTIONS);
    expect(files.getState().liveWorkBusy).toBe(true);
    const current = files.getState().active()!.doc;
    files.getState().edit({ ...current, blocks: current.blocks.map((b) => (b.id === 'B' ? { ...b, hidden: true as const } : b)) });
    release();
    expect(await started).toBe(false);
    expect(files.getState()).toMatchObject({ liveWorkBusy: false, liveWorkError: 'stale' });
    expect(await files.getState().createRedwork(['A', 'C'], OPTIONS)).toBe(false);
  });
});
