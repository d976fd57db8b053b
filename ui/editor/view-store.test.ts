import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, stubPage } from '../host/testing';
import { VIEW_KEYS, createViewStore, symmetryDrawingMode } from './view-store';
import type { MultiHoopView } from '../model/multi-hoop';

const MULTI_HOOP: MultiHoopView = { enabled: true, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: true, offsetMm: { x: 0, y: 0 } };

function viewWith(stored: Record<string, string> = {}) {
  const { storage } = stubPage({ storage: new MemoryStorage(stored) });
  return { view: createViewStore(() => MULTI_HOOP), storage };
}

afterEach(() => vi.unstubAllGlobals());

describe('the view store', () => {
  it('reads stored preferences defensively', () => {
    const cases: [Record<string, string>, Partial<Record<string, unknown>>][] = [
      [{}, { stitchView: true, liveCalc: true, darkCanvas: false, freehandStitch: 'running', freehandSatinWidthMm: null, rotationQuarters: 0 }],
      [{ [VIEW_KEYS.stitchView]: '0', [VIEW_KEYS.darkCanvas]: '1', [VIEW_KEYS.freehandStitch]: 'satin' }, { stitchView: false, darkCanvas: true, freehandStitch: 'satin' }],
      [{ [VIEW_KEYS.rotationQuarters]: '4' }, { rotationQuarters: 0 }],
      [{ [VIEW_KEYS.rotationQuarters]: '-1' }, { rotationQuarters: 0 }],
      [{ [VIEW_KEYS.rotationQuarters]: '3' }, { rotationQuarters: 3 }],
      [{ [VIEW_KEYS.rotationByTab]: '{"a":5,"b":"x","c":-1}' }, { rotationByTab: { a: 1, c: 3 } }],
      [{ [VIEW_KEYS.rotationByTab]: '{broken' }, { rotationByTab: {} }],
      [{ [VIEW_KEYS.freehandSatinWidthMm]: '' }, { freehandSatinWidthMm: null }],
      [{ [VIEW_KEYS.freehandSatinWidthMm]: '12' }, { freehandSatinWidthMm: 8 }],
      [{ [VIEW_KEYS.freehandPressure]: 'true', [VIEW_KEYS.freehandColor]: '' }, { freehandPressure: true, freehandColorId: null }],
    ];
    for (const [stored, expected] of cases) {
      const { view } = viewWith(stored);
      expect(view.getState(), JSON.stringify(stored)).toMatchObject(expected);
    }
    const { view } = viewWith({ [VIEW_KEYS.collapsedSections]: '["fill", 3, "satin"]' });
    expect([...view.getState().collapsedSections]).toEqual(['fill', 'satin']);
  });

  it('stitch view and dimming turn each other off; dimming leaves the stored preference alone', () => {
    const { view, storage } = viewWith();
    view.getState().setDimObjects(true);
    expect(view.getState()).toMatchObject({ dimObjects: true, stitchView: false });
    expect(storage.getItem(VIEW_KEYS.stitchView)).toBeNull();
    view.getState().setStitchView(true);
    expect(view.getState()).toMatchObject({ dimObjects: false, stitchView: true });
    expect(storage.getItem(VIEW_KEYS.stitchView)).toBe('1');
  });

  it.each([
    [9.96, 8, '8'],
    [0.5, 1, '1'],
    [2.34, 2.3, '2.3'],
    [Number.NaN, null, null],
    [null, null, null],
  ])('a freehand satin width of %s is kept as %s', (width, kept, stored) => {
    const { view, storage } = viewWith({ [VIEW_KEYS.freehandSatinWidthMm]: '3' });
    view.getState().setFreehandSatinWidthMm(width);
    expect(view.getState().freehandSatinWidthMm).toBe(kept);
    expect(storage.getItem(VIEW_KEYS.freehandSatinWidthMm)).toBe(stored);
  });

  it('keeps the stitch overlap within the hoop overlap', () => {
    const { view } = viewWith();
    view.getState().setMultiHoop({ stitchOverlapMm: 15 });
    expect(view.getState().multiHoop).toMatchObject({ hoopOverlapMm: 12, stitchOverlapMm: 12 });
  });

  it('each tab keeps its own view rotation', () => {
    const { view, storage } = viewWith();
    view.getState().setRotationQuarters(5);
    expect(view.getState().rotationQuarters).toBe(1);
    view.getState().carryRotationToTab('a', 'b');
    expect(view.getState().rotationQuarters).toBe(0);
    view.getState().setRotationQuarters(-2);
    view.getState().carryRotationToTab('b', 'a');
    expect(view.getState().rotationQuarters).toBe(1);
    expect(JSON.parse(storage.getItem(VIEW_KEYS.rotationByTab)!)).toEqual({ a: 1, b: 2 });
  });

  it('places floating panels in a cascade and moves only floating ones', () => {
    const { view } = viewWith();
    for (const id of ['objects', 'palette', 'preview']) view.getState().setPanelFloating(id, true);
    expect(view.getState().floatingPanels.preview).toEqual({ x: 152, y: 160 });
    view.getState().setPanelFloating('palette', false);
    view.getState().setPanelPos('palette', 1, 1);
    expect(view.getState().floatingPanels.palette).toBeUndefined();
  });

  it('starting one pick mode ends the modes that compete for the click', () => {
    const { view } = viewWith();
    view.getState().setPendingKnifePath(true);
    view.getState().setPendingPathBind('text-1');
    view.getState().setPendingRadialPick({ ids: ['a'] });
    expect(view.getState()).toMatchObject({ pendingKnifePath: false, pendingPathBind: null });
    view.getState().setPendingFillGuide('fill-1');
    expect(view.getState().pendingRadialPick).toBeNull();
  });

  it('tells the drawing mode of a tab and keeps working when storage fails', () => {
    const { view, storage } = viewWith();
    view.getState().setSymmetryView('t', { enabled: true });
    expect(symmetryDrawingMode(view.getState().symmetryByTab.t)).toBe('copies');
    view.getState().setSymmetryView('t', { joined: true });
    expect(view.getState().symmetryByTab.t).toEqual({ axisId: null, enabled: true, selected: false, joined: true });
    expect(symmetryDrawingMode(view.getState().symmetryByTab.t)).toBe('joined');
    storage.failing = true;
    view.getState().setLiveCalc(false);
    expect(view.getState().liveCalc).toBe(false);
  });

  it('pausing live calculation cancels every stitch job', async () => {
    const { JobCancelled, Ground } = await import('../engine/job-scheduler');
    const { StitchWorkerClient, useStitchWorkerClient } = await import('../engine/stitch-worker-client');
    // A worker that never answers: only the pause can end the job.
    const silent = { postMessage() {}, addEventListener() {}, terminate() {} };
    const client = new StitchWorkerClient({
      createWorker: () => silent,
      module: () => new Promise<never>(() => {}),
      inWindow: true,
      core: () => new Promise<never>(() => {}),
    });
    useStitchWorkerClient(client);
    const job = client.scheduler.submit('counts', 'k', { kind: 'counts' }, Ground.Background);
    const { view } = viewWith();
    view.getState().setLiveCalc(false);
    await expect(job.promise).rejects.toBeInstanceOf(JobCancelled);
    useStitchWorkerClient(undefined);
  });
});
