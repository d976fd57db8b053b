import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { type RecordingContext, testActionContext } from '../actions/testing';
import { editorActions } from '../actions';
import { objectBounds } from '../editor/edits/edit';
import { createShellStore } from '../window/shell-store';
import { type SidebarPanel, clampWidth, initialPanel, railPanels, railPress, shownPanel } from './sidebar-layout';
import { exceedsHoop, sizeText } from './status';
import { type TabRoads, activateTab, addDesignTab, closeStripTab, renamedTo, tabStrip } from './tab-strip';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

describe('toast slot', () => {
  it('a new toast replaces the shown one under a new id; an old timer does not dismiss it', () => {
    let clock = 1000;
    const shell = createShellStore(() => clock);
    shell.getState().notify('ok', 'first');
    const first = shell.getState().toast!;
    shell.getState().notify('err', 'second');
    const second = shell.getState().toast!;
    expect(second).toMatchObject({ kind: 'err', text: 'second' });
    expect(second.id).toBeGreaterThan(first.id);
    shell.getState().dismissToast(first.id);
    expect(shell.getState().toast).toBe(second);
    clock = 5000;
    shell.getState().dismissToast(second.id);
    expect(shell.getState().toast).toBeNull();
  });
});

describe('export questions', () => {
  it('one is open at a time: a newer question declines the older, and an answer closes it', async () => {
    const shell = createShellStore();
    const older = shell.getState().askExport({ kind: 'oversize', hoop: '130 x 180' });
    const newer = shell.getState().askExport({ kind: 'oversize', hoop: '100 x 100' });
    expect(await older).toBe(false);
    expect(shell.getState().exportQuestion?.question).toEqual({ kind: 'oversize', hoop: '100 x 100' });
    shell.getState().exportQuestion!.answer(true);
    expect(await newer).toBe(true);
    expect(shell.getState().exportQuestion).toBeNull();
  });
});

describe('tab strip', () => {
  let context: RecordingContext;
  let confirmAnswer: boolean;
  let asked: number;
  let roads: TabRoads;
  const strip = () => tabStrip(context.editor.getState(), context.stitchFiles.getState());
  const openStitch = (id: string) =>
    context.stitchFiles.getState().openDoc({ name: `file ${id}`, sourceFormat: 'dst', blocks: [], palette: [] }, id);

  beforeEach(() => {
    context = testActionContext(core);
    confirmAnswer = true;
    asked = 0;
    roads = { editor: context.editor.getState, files: context.stitchFiles.getState, confirmDiscard: () => (asked++, confirmAnswer) };
  });

  it('lists design tabs before stitch-file tabs; only one of them is active', () => {
    context.editor.getState().newTab();
    openStitch('s1');
    const tabs = strip().tabs;
    expect(tabs.map((t) => [t.kind, t.active])).toEqual([
      ['design', false],
      ['design', false],
      ['stitch', true],
    ]);
    activateTab(roads, tabs[0]!);
    expect(strip().tabs.map((t) => t.active)).toEqual([true, false, false]);
  });

  it('the one design tab has no close button until a second document opens', () => {
    expect(strip().tabs[0]!.closable).toBe(false);
    expect(closeStripTab(roads, strip().tabs[0]!)).toBe(false);
    openStitch('s1');
    expect(strip().tabs.every((t) => t.closable)).toBe(true);
  });

  it('asks before closing a dirty tab and keeps it when the answer is no', () => {
    context.editor.getState().newTab();
    context.editor.getState().setDesignName('Rose');
    const dirty = strip().tabs[1]!;
    expect(dirty.dirty).toBe(true);
    confirmAnswer = false;
    expect(closeStripTab(roads, dirty)).toBe(false);
    expect(strip().tabs).toHaveLength(2);
    confirmAnswer = true;
    expect(closeStripTab(roads, dirty)).toBe(true);
    expect(strip().tabs).toHaveLength(1);
    expect(asked).toBe(2);
  });

  it('closing the last design tab shows the first stitch-file tab; closing the last stitch tab brings a design tab', () => {
    openStitch('s1');
    activateTab(roads, strip().tabs[0]!);
    closeStripTab(roads, strip().tabs[0]!);
    expect(strip().tabs.map((t) => [t.kind, t.active])).toEqual([['stitch', true]]);
    closeStripTab(roads, strip().tabs[0]!);
    expect(strip().tabs.map((t) => [t.kind, t.active])).toEqual([['design', true]]);
  });

  it('"+" stops at ten documents, design and stitch-file tabs counted together', () => {
    for (let i = 0; i < 5; i++) openStitch(`s${i}`);
    for (let i = 0; i < 4; i++) expect(addDesignTab(roads)).toBe(true);
    expect(strip().full).toBe(true);
    expect(addDesignTab(roads)).toBe(false);
    expect(strip().tabs).toHaveLength(10);
  });

  it('a rename to blanks keeps the old name', () => {
    expect([renamedTo('  Tulip '), renamedTo('   '), renamedTo('')]).toEqual(['Tulip', null, null]);
  });
});

describe('status figures', () => {
  const hoop = { widthMm: 100, heightMm: 100 };
  const box = (reach: number) => ({ minX: -50, minY: -10, maxX: 50 + reach, maxY: 10 });
  it.each([
    [0, false],
    [0.005, false],
    [0.02, true],
  ])('a design %f mm past the hoop edge warns: %s', (reach, warns) => {
    expect(exceedsHoop(box(reach), hoop)).toBe(warns);
  });

  it('sizes read width × height in millimetres with one decimal', () => {
    expect(sizeText({ minX: 0, minY: 0, maxX: 12.34, maxY: 4 })).toBe('12.3 × 4 mm');
    expect(sizeText(null)).toBe('—');
  });
});

describe('sidebar layout', () => {
  const storage = (stored: Record<string, string> | 'broken') => ({
    getItem: (key: string) => {
      if (stored === 'broken') throw new Error('closed');
      return stored[key] ?? null;
    },
    setItem: () => {},
  });

  it.each<[string, Record<string, string> | 'broken', number, string | null]>([
    ['nothing stored in a wide window', {}, 1400, 'props'],
    ['nothing stored in a narrow window', {}, 800, null],
    ['collapsed', { 'hemforge.sidebarPanel': '' }, 1400, null],
    ['a known panel', { 'hemforge.sidebarPanel': 'design' }, 800, 'design'],
    ['an unknown panel', { 'hemforge.sidebarPanel': 'layers' }, 1400, 'props'],
    ['an unreadable store', 'broken', 1400, 'props'],
  ])('starts with %s: %s', (_, stored, width, panel) => {
    expect(initialPanel(storage(stored), width)).toBe(panel);
  });

  it('lists re-hooping only while it is on, and a chosen panel off the rail shows nothing until it is back', () => {
    const off = railPanels(false, new Set());
    expect(off).not.toContain('rehoop');
    expect(shownPanel('rehoop', off)).toBeNull();
    expect(shownPanel('rehoop', railPanels(true, new Set()))).toBe('rehoop');
    expect(railPanels(true, new Set(['objects']))).not.toContain('objects');
  });

  const idle = { linear: false, spread: false };
  it.each<[string, string | null, boolean, { linear: boolean; spread: boolean }, { chosen: string | null; end: string | null }]>([
    ['another panel is chosen', 'props', false, idle, { chosen: 'objects', end: null }],
    ['the shown panel collapses', 'objects', false, idle, { chosen: null, end: null }],
    ['a wide window keeps a session running', 'objects', false, { linear: true, spread: false }, { chosen: null, end: null }],
    ['a narrow window ends the spread session for the panel', null, true, { linear: true, spread: true }, { chosen: 'objects', end: 'spread' }],
    ['a narrow window ends the linear session for the panel', null, true, { linear: true, spread: false }, { chosen: 'objects', end: 'linear' }],
  ])('pressing the objects button: %s', (_, shown, narrow, sessions, expected) => {
    expect(railPress(shown as SidebarPanel | null, 'objects', narrow, sessions)).toEqual(expected);
  });

  it('gives a narrow window to a running session, not to the panel', () => {
    const rail = railPanels(false, new Set());
    expect(shownPanel('objects', rail, true, { linear: false, spread: true })).toBeNull();
    expect(shownPanel('objects', rail, false, { linear: false, spread: true })).toBe('objects');
  });

  it.each([
    [1000, 900, 520],
    [700, 500, 280],
    [1600, 100, 280],
    [1600, 900, 640],
  ])('in a %i px window a width of %i becomes %i', (windowWidth, asked, width) => {
    expect(clampWidth(asked, windowWidth)).toBe(width);
  });
});

describe('direction test design', () => {
  it('opens in a new tab as a ring and seven marks of one colour that stitch out', () => {
    const context = testActionContext(core);
    editorActions.find('testDonut')!.perform(context);
    const state = context.editor.getState();
    expect(state.tabs).toHaveLength(2);
    const { project } = state;
    expect(project.designName).toBe('Direction test');
    expect(project.objects.map((o) => o.name)).toEqual(['Ring', 'Mark 12', 'Mark 9', 'Mark 10', 'Mark 11', 'Mark 1', 'Mark 2', 'Mark 3']);
    expect(new Set(project.objects.map((o) => o.colorId))).toEqual(new Set([project.palette[0]!.id]));
    expect(context.toasts.at(-1)?.kind).toBe('ok');

    // 12 o'clock is up (y down): its mark runs inward from 13.8 to 9.3 mm; 3 o'clock lies to the right.
    const anchors = (i: number) => project.objects[i]!.path.subpaths[0]!.anchors.map((a) => [+a.p.x.toFixed(6) + 0, +a.p.y.toFixed(6) + 0]);
    expect(anchors(1)).toEqual([
      [0, -13.8],
      [0, -9.3],
    ]);
    expect(anchors(7)).toEqual([
      [13.8, 0],
      [11.3, 0],
    ]);
    const bounds = objectBounds({ core }, [project.objects[0]!])!;
    expect([bounds.minX, bounds.maxX].map((v) => +v.toFixed(2))).toEqual([-24.8, 24.8]);
    expect(core.compileProjectPlan(project, { tieStitches: true }).stats.stitchCount).toBeGreaterThan(1000);
  });

  it('is refused at ten open documents', () => {
    const context = testActionContext(core);
    for (let i = 0; i < 9; i++) context.editor.getState().newTab();
    editorActions.find('testDonut')!.perform(context);
    expect(context.editor.getState().tabs).toHaveLength(10);
    expect(context.toasts).toEqual([{ kind: 'err', text: 'At most 10 documents can be open at once. Please close a tab first.' }]);
  });
});
