import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { createStore } from 'zustand/vanilla';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { ContourPreparation, type ContourReply, type ContourRequest } from '../../engine/contour-jobs';
import { readCoreWasm } from '../../engine/testing';
import type { DesignObject } from '../../model/project';
import type { EditorStore } from '../store/editor-store';
import { fillObject, squarePath, testEditor, testEnv } from '../store/testing';
import { type ContourSession, type ContourWorkerLike, FINAL_DELAY_MS, createContourSession } from './contour-session';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

// Workers that answer from the real core when the test lets them, so a
// test decides which reply lands first.
interface Held {
  readonly request: Omit<ContourRequest, 'id'>;
  answer(reply?: Partial<ContourReply>): void;
}
let held: Held[];
let made: number;
function worker(): ContourWorkerLike {
  made++;
  const preparation = new ContourPreparation(core);
  let id = 0;
  return {
    request: (request) =>
      new Promise((resolve) => {
        const full = { ...request, id: ++id };
        held.push({ request, answer: (reply) => resolve({ ...preparation.answer(full), ...reply } as ContourReply) });
      }),
    dispose: () => {},
  };
}

let editor: EditorStore;
let session: ContourSession;
const state = () => editor.getState();
const flush = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};
/** Answers every held request in order, letting the final follow. */
async function settle() {
  for (let round = 0; round < 4; round++) {
    const now = held.splice(0);
    for (const h of now) h.answer();
    await flush();
    vi.advanceTimersByTime(FINAL_DELAY_MS);
    await flush();
  }
}

beforeEach(() => {
  vi.useFakeTimers();
  held = [];
  made = 0;
  const env = testEnv(core);
  ({ editor } = testEditor(env));
  const guide: DesignObject = { ...fillObject(core, 'guide', squarePath(40, 40, 30)), params: { mode: 'none' } as DesignObject['params'] };
  state().addObjects([fillObject(core, 'a', squarePath(0, 0, 10)), fillObject(core, 'b', squarePath(14, 0, 10), 'blue'), guide]);
  state().setSelection(['a', 'guide']);
  session = createContourSession({ editor, worker });
});
afterEach(() => vi.useRealTimers());

describe('the appliqué contour session', () => {
  it('outlines the selection without its guides and creates the patch at the bottom in one undo step', async () => {
    session.getState().start();
    expect(session.getState()).toMatchObject({ active: true, status: 'pending', distance: 4, smoothing: 4 });
    // The first request carries the paths; the guide is not among them.
    expect(held[0]!.request.paths).toHaveLength(1);
    expect(session.getState().apply()).toEqual({ status: 'noChange' });
    await settle();
    expect(session.getState().status).toBe('ready');
    const box = core.pathBoxes([session.getState().path!])[0]!;
    expect(box.minX).toBeCloseTo(-4, 1);
    expect(box.maxX).toBeCloseTo(14, 1);
    const steps = state().past.length;
    expect(session.getState().apply()).toEqual({ status: 'ok' });
    const patch = state().project.objects[0]!;
    expect(patch.params).toMatchObject({ mode: 'applique', isPatch: true, fabricHex: '#cc2222' });
    expect(state().selection).toEqual([patch.id]);
    expect(state().past.length).toBe(steps + 1);
    expect(session.getState()).toMatchObject({ active: false, status: 'idle', path: null });
  });

  it('clamps the margin and rounding, ignoring what is not a number, and sends only the newest waiting request', async () => {
    session.getState().start();
    session.getState().setDistance(50);
    session.getState().setSmoothing(-3);
    session.getState().setDistance(Number.NaN);
    expect(session.getState()).toMatchObject({ distance: 30, smoothing: 0 });
    expect(held).toHaveLength(1);
    held.splice(0)[0]!.answer();
    await flush();
    // The worker holds the source already: the paths do not cross again.
    expect(held).toHaveLength(1);
    expect(held[0]!.request).toMatchObject({ distance: 30, smoothing: 0 });
    expect(held[0]!.request).not.toHaveProperty('paths');
  });

  it('drops the late outline of an old selection and asks for the new one', async () => {
    session.getState().start();
    held.splice(0)[0]!.answer();
    await flush();
    vi.advanceTimersByTime(FINAL_DELAY_MS);
    // The final outline of 'a' is on its way when the selection changes.
    const late = held.splice(0);
    expect(late[0]!.request.quality).toBe('final');
    state().setSelection(['a', 'b']);
    expect(session.getState()).toMatchObject({ status: 'pending', path: null });
    late[0]!.answer();
    await flush();
    expect(session.getState().path).toBeNull();
    await settle();
    const box = core.pathBoxes([session.getState().path!])[0]!;
    expect(box.maxX).toBeCloseTo(28, 1);
  });

  it('fails on a refused latest request, retries, and ends with a tab change', async () => {
    session.getState().start();
    held.splice(0)[0]!.answer({ ok: false });
    await flush();
    expect(session.getState().status).toBe('failed');
    session.getState().retry();
    expect(made).toBe(2);
    await settle();
    expect(session.getState().status).toBe('ready');
    state().newTab();
    expect(session.getState().active).toBe(false);
  });

  it('gives way to another canvas session and reports an empty selection', () => {
    const other = createStore<{ active: boolean }>()(() => ({ active: true }));
    const shy = createContourSession({ editor, worker, others: [other] });
    shy.getState().start();
    expect(shy.getState().active).toBe(false);
    other.setState({ active: false });
    shy.getState().start();
    other.setState({ active: true });
    expect(shy.getState().active).toBe(false);

    state().setSelection([]);
    session.getState().start();
    expect(session.getState().status).toBe('empty');
    expect(session.getState().apply()).toEqual({ status: 'empty' });
  });
});
