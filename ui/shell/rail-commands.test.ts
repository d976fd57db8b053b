import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { type RecordingContext, testActionContext } from '../actions/testing';
import { fillObject, squarePath } from '../editor/store/testing';
import { setLocale } from '../messages/i18n';
import type { DesignObject } from '../model/project';
import { combineFromRail, knockOutFromRail, knockOutSet, mirrorFromRail } from './rail-commands';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  setLocale('en');
});

let context: RecordingContext;
const state = () => context.editor.getState();
const ids = () => state().project.objects.map((o) => o.id);
const line: () => DesignObject = () => ({
  ...fillObject(core, 'line', squarePath(0, 0, 1)),
  path: {
    subpaths: [{ closed: false, anchors: [[0, 20], [8, 20], [8, 24]].map(([x, y]) => ({ p: { x: x!, y: y! }, hIn: null, hOut: null, smooth: false })) }],
  },
});

beforeEach(() => {
  context = testActionContext(core);
  state().addObjects([
    { ...fillObject(core, 'a', squarePath(0, 0, 10)), groupId: 'g' },
    { ...fillObject(core, 'b', squarePath(5, 0, 10)), groupId: 'g' },
    line(),
  ]);
});

describe('the tool rail shape commands', () => {
  it('mirrors across the axis seen on screen, swapped in a quarter-turned view', () => {
    // An L shape shows which way it flipped.
    state().setSelection(['line']);
    mirrorFromRail(context, 'vertical');
    const flippedDown = state().project.objects.find((o) => o.id === 'line')!.path;
    expect(flippedDown.subpaths[0]!.anchors.map((a) => a.p)).toEqual([{ x: 0, y: 24 }, { x: 8, y: 24 }, { x: 8, y: 20 }]);
    state().undo();
    context.view.getState().setRotationQuarters(1);
    mirrorFromRail(context, 'horizontal');
    expect(state().project.objects.find((o) => o.id === 'line')!.path).toEqual(flippedDown);
  });

  it('unites two shapes into one with a toast, and refuses open lines', () => {
    state().setSelection(['a', 'b']);
    combineFromRail(context, 'union');
    expect(ids()).toHaveLength(2);
    expect(context.toasts.at(-1)).toEqual({ kind: 'ok', text: 'Unite: done.' });
    state().setSelection([ids()[0]!, 'line']);
    combineFromRail(context, 'union');
    expect(context.toasts.at(-1)).toEqual({ kind: 'err', text: 'Open lines cannot be united. Close them first.' });
  });

  it("knocks out in the selection, or in the one selected object's group", () => {
    expect(knockOutSet(state().project, ['a'])).toEqual(['a', 'b']);
    expect(knockOutSet(state().project, ['line'])).toEqual(['line']);
    state().setSelection(['a']);
    const steps = state().past.length;
    knockOutFromRail(context);
    expect(context.toasts.at(-1)).toEqual({ kind: 'ok', text: 'Objects changed: 1.' });
    expect(state().past.length).toBe(steps + 1);
    knockOutFromRail(context);
    expect(context.toasts.at(-1)).toEqual({ kind: 'ok', text: 'Nothing is covered, so nothing changed.' });
  });
});
