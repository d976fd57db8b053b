import { beforeAll, describe, expect, it } from 'vitest';
import { CalculationError, type Core, loadCoreFromBytes } from '../engine/core';
import type { StitchBlock, StitchDoc } from '../engine/operations/files';
import { bakeObjects } from '../engine/redwork-client';
import { readCoreWasm } from '../engine/testing';
import { squarePath } from '../editor/store/testing';
import type { SettingsSnapshot } from '../model/plan';
import type { DesignObject } from '../model/project';
import type { StitchParams } from '../model/stitch-params';
import { patchLiveObject } from './live-blocks';
import type { BakeObjects } from './live-redwork';
import { createStitchFileStore } from './stitch-file-store';
import { runningLine } from '../machine-export/testing';

const snap: SettingsSnapshot = { maxSatinStitchMm: 8, runningDynamicStrength: 4, trimThresholdMm: 8, tieStitchMm: 0.7, machineSpeedSpm: 600 };
const HOOP = { name: '100 x 100', widthMm: 100, heightMm: 100 };
const RED = { id: 'red', name: 'Red', hex: '#cc2222' };
const BLUE = { id: 'b', name: 'Blue', hex: '#2222CC' };

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

// The worker's road on the page: the real core stitches, after a turn of the event loop as a worker would.
const realBake: BakeObjects = (objects, signal, ids) =>
  bakeObjects(objects, signal, ids, { inWindow: false, createWorker: () => undefined, module: () => Promise.reject(new Error('no module')), core: async () => core, snapshot: () => snap });

function store(bake: BakeObjects = realBake) {
  let next = 0;
  return createStitchFileStore(() => `new-${++next}`, () => core, bake, () => HOOP);
}

const plain = (id: string, color = RED): StitchBlock => ({
  id,
  color,
  stitches: [
    { x: 0, y: 0, cmd: 'stitch' },
    { x: 2, y: 0, cmd: 'stitch' },
  ],
});
const live = (id: string, object: DesignObject, color = RED, extra: Partial<StitchBlock> = {}): StitchBlock => ({ ...plain(id, color), name: object.name, source: { object }, ...extra });
const doc = (blocks: StitchBlock[]): StitchDoc => ({ name: 'Rose', sourceFormat: 'dst', blocks, palette: [RED] });
const fill = (id: string): DesignObject => ({ id, name: id, path: squarePath(0, 0, 10), colorId: 'b', params: core.defaultStitchParams('fill'), visible: true, locked: false });
const redwork = (id: string): DesignObject => {
  const [a, b] = [runningLine(core, 'a', [[0, 0], [10, 0]]), runningLine(core, 'b', [[0, 5], [10, 5]])];
  const params = { ...core.defaultStitchParams('running'), route: 'redwork', redworkGapMm: 0.5 } as StitchParams;
  return { ...a, id, name: 'Redwork', path: { subpaths: [...a.path.subpaths, ...b.path.subpaths] }, params };
};
// A fill along an open line: its outline encloses nothing, which the engine refuses.
const broken = (id: string): DesignObject => runningLine(core, id, [[0, 0], [10, 0]], { params: core.defaultStitchParams('fill') });

describe('pasting design objects into a stitch document', () => {
  it('stitches each object into a new selected block at the end, its colour in the palette, as one undo step', async () => {
    const files = store();
    files.getState().openDoc(doc([plain('p')]), 'tab');
    const opened = files.getState().active()!.doc;
    const pasted = files.getState().addLiveObjects([{ object: fill('f'), color: BLUE }, { object: runningLine(core, 'l', [[0, 0], [20, 0]]), color: RED }]);
    expect(files.getState().liveWorkBusy).toBe(true);
    expect(await pasted).toBe(true);

    const tab = files.getState().active()!;
    expect(tab.doc.blocks.map((b) => [b.id, b.name, b.color.hex, b.source?.object.id])).toEqual([
      ['p', undefined, '#cc2222', undefined],
      ['new-1', 'f', '#2222CC', 'f'],
      ['new-2', 'l', '#cc2222', 'l'],
    ]);
    expect(tab.doc.blocks.slice(1).every((b) => b.stitches.length > 2 && b.stitches.every((c) => c.cmd !== 'end' && c.cmd !== 'colorChange'))).toBe(true);
    // The blue thread joins the palette once, under its identity; red was there.
    expect(tab.doc.palette.map((p) => p.id)).toEqual(['red', core.colorIdentityKey(BLUE)]);
    expect(tab.selectedIds).toEqual(['new-1', 'new-2']);
    expect(files.getState()).toMatchObject({ liveWorkBusy: false, liveWorkError: null });
    files.getState().undo();
    expect(files.getState().active()!.doc).toBe(opened);
    expect(files.getState().active()!.selectedIds).toEqual([]);
  });

  it('drops the stitches as stale when the document changed meanwhile', async () => {
    const files = store();
    files.getState().openDoc(doc([plain('p'), plain('q')]), 'tab');
    const pasted = files.getState().addLiveObjects([{ object: fill('f'), color: BLUE }]);
    files.getState().setSelection(['q']);
    files.getState().removeSelected();
    const edited = files.getState().active()!.doc;
    expect(await pasted).toBe(false);
    expect(files.getState().active()!.doc).toBe(edited);
    expect(files.getState()).toMatchObject({ liveWorkBusy: false, liveWorkError: 'stale' });
  });

  it('keeps the document when the engine fails, naming the failing object', async () => {
    const files = store();
    files.getState().openDoc(doc([plain('p')]), 'tab');
    const before = files.getState().active()!;
    const failure = await files.getState().addLiveObjects([{ object: fill('f'), color: BLUE }, { object: broken('bad'), color: RED }]).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(CalculationError);
    expect((failure as CalculationError).diagnostic.objectId).toBe('bad');
    expect(files.getState().active()).toBe(before);
    expect(files.getState().liveWorkError).toBe((failure as Error).message);
    expect(files.getState().liveWorkDiagnostic).toMatchObject({ objectId: 'bad' });
    expect(files.getState().liveWorkBusy).toBe(false);
  });

  it('drops the result silently when the tab goes to the back or the user undoes meanwhile', async () => {
    for (const interrupt of ['undo', 'switch'] as const) {
      const files = store();
      files.getState().openDoc(doc([plain('p')]), 'tab');
      const tabId = files.getState().activeId!;
      const pasted = files.getState().addLiveObjects([{ object: fill('f'), color: BLUE }]);
      if (interrupt === 'undo') files.getState().undo();
      else files.getState().setActive(null);
      expect(await pasted, interrupt).toBe(false);
      expect(files.getState().docs[tabId]!.doc.blocks.map((b) => b.id), interrupt).toEqual(['p']);
      expect(files.getState(), interrupt).toMatchObject({ liveWorkBusy: false, liveWorkError: null });
    }
  });
});

describe('dissolving live redwork blocks', () => {
  it('replaces the redwork block in place by one stitched line per subpath, as one undo step', async () => {
    const files = store();
    files.getState().openDoc(doc([plain('p'), live('r', redwork('r')), plain('q')]), 'tab');
    expect(await files.getState().dissolveRedwork(['r'], 'Line')).toBe(true);
    const tab = files.getState().active()!;
    expect(tab.doc.blocks.map((b) => [b.id, b.name])).toEqual([
      ['p', undefined],
      ['r', 'Line 1'],
      ['new-1', 'Line 2'],
      ['q', undefined],
    ]);
    const [first, second] = [tab.doc.blocks[1]!, tab.doc.blocks[2]!];
    expect(first.source!.object.params).not.toHaveProperty('route');
    expect(second.source!.object.path.subpaths).toHaveLength(1);
    // Each line is stitched along its own subpath: y 0 and y 5.
    expect([first.stitches.every((c) => c.y === 0), second.stitches.every((c) => c.y === 5)]).toEqual([true, true]);
    expect(tab.selectedIds).toEqual(['r', 'new-1']);
    expect(tab.past).toHaveLength(1);
  });

  it('refuses plain blocks and reorders as stale', async () => {
    const files = store();
    files.getState().openDoc(doc([live('r', redwork('r')), plain('p'), live('s', redwork('s'))]), 'tab');
    expect(await files.getState().dissolveRedwork(['p'], 'Line')).toBe(false);
    const dissolving = files.getState().dissolveRedwork(['r', 's'], 'Line');
    const now = files.getState().active()!.doc;
    files.getState().edit({ ...now, blocks: [...now.blocks].reverse() });
    expect(await dissolving).toBe(false);
    expect(files.getState().liveWorkError).toBe('stale');
  });
});

describe('editing the parameters of live blocks', () => {
  it('stitches the edited block again with its new parameters and keeps them in its object', async () => {
    const files = store();
    const line = runningLine(core, 'l', [[0, 0], [30, 0]]);
    files.getState().openDoc(doc([live('a', line), plain('p')]), 'tab');
    const before = files.getState().active()!.doc;
    const params = { ...line.params, stitchLenMm: 1 } as StitchParams;
    expect(await files.getState().editLiveBlocks([{ id: 'a', patch: { params } }, { id: 'p', patch: { params } }])).toBe(true);
    const [edited, untouched] = files.getState().active()!.doc.blocks;
    expect(edited!.source!.object.params).toEqual(params);
    expect(edited!.stitches.length).toBeGreaterThan(25);
    expect(untouched).toBe(before.blocks[1]);
    expect(files.getState().active()!.past).toEqual([before]);
  });

  it('keeps the document and says why when the engine fails, without throwing', async () => {
    const files = store();
    const line = runningLine(core, 'l', [[0, 0], [30, 0]]);
    files.getState().openDoc(doc([live('a', line)]), 'tab');
    const before = files.getState().active()!;
    expect(await files.getState().editLiveBlocks([{ id: 'a', patch: { params: core.defaultStitchParams('fill') } }])).toBe(false);
    expect(files.getState().active()).toBe(before);
    expect(files.getState().liveWorkError).toEqual(expect.any(String));
    expect(files.getState().liveWorkDiagnostic).toMatchObject({ objectId: 'a' });
  });

  it('remembers the parameters of the mode it leaves and takes back those of the mode it returns to', () => {
    const running = core.defaultStitchParams('running');
    const fillParams = core.defaultStitchParams('fill');
    const line = runningLine(core, 'l', [[0, 0], [30, 0]]);
    const asFill = patchLiveObject(line, { params: fillParams });
    expect([asFill.params, asFill.paramsByMode]).toEqual([fillParams, { running }]);
    const back = patchLiveObject(asFill, { params: { ...running, stitchLenMm: 4 } as StitchParams });
    expect([back.params, back.paramsByMode]).toEqual([running, { fill: fillParams }]);
    expect(patchLiveObject(line, {})).toBe(line);
  });
});

describe('a design made from a stitch document', () => {
  it('holds the live blocks as objects in their colours and visibility, each colour once', () => {
    const files = store();
    files.getState().openDoc(doc([live('a', fill('x')), plain('p'), live('b', runningLine(core, 'y', [[0, 0], [5, 0]]), BLUE, { hidden: true }), live('c', fill('z'))]), 'tab');
    const project = files.getState().buildProject()!;
    const red = core.colorIdentityKey(RED);
    const blue = core.colorIdentityKey(BLUE);
    expect(project.objects.map((o) => [o.id, o.colorId, o.visible])).toEqual([
      ['a', red, true],
      ['b', blue, false],
      ['c', red, true],
    ]);
    expect(project.palette.map((p) => [p.id, p.hex])).toEqual([
      [red, '#cc2222'],
      [blue, '#2222CC'],
    ]);
    expect([project.designName, project.hoop]).toEqual(['Rose', HOOP]);

    files.getState().openDoc(doc([plain('p')]), 'plain');
    expect(files.getState().buildProject()).toBeNull();
  });
});

describe('the order of stitch-file tabs', () => {
  it.each([
    ['before another', 'c', 'a', ['c', 'a', 'b']],
    ['to the end', 'a', null, ['b', 'c', 'a']],
    ['before itself', 'b', 'b', ['a', 'b', 'c']],
    ['before an unknown tab', 'a', 'x', ['a', 'b', 'c']],
    ['an unknown tab', 'x', 'a', ['a', 'b', 'c']],
  ] as const)('moves a tab %s', (_case, id, before, order) => {
    const files = store();
    for (const tab of ['a', 'b', 'c']) files.getState().openDoc(doc([plain('p')]), tab);
    const tabs = files.getState().tabs;
    files.getState().reorderTab(id, before);
    expect(files.getState().tabs).toEqual(order);
    if (order.join() === 'a,b,c') expect(files.getState().tabs).toBe(tabs);
  });
});
