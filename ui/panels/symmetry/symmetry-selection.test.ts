import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import type { SymmetryAxis } from '../../engine/operations/files';
import { readCoreWasm } from '../../engine/testing';
import { fillObject, squarePath, testEditor, testEnv } from '../../editor/store/testing';
import { membersOnAxes, selectionSymmetry } from './symmetry-selection';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const AXIS: SymmetryAxis = { id: 'axis', name: 'Axis', center: { x: 0, y: 0 }, angleDeg: 90, count: 2, visible: true, locked: false };

function project() {
  const { editor } = testEditor(testEnv(core));
  const objects = [
    fillObject(core, 'far', squarePath(20, 20, 5)),
    // Straddles both mirror lines: every counterpart lands on it.
    fillObject(core, 'middle', squarePath(-3, -3, 6)),
    { ...fillObject(core, 'held', squarePath(30, -30, 5)), locked: true },
  ];
  editor.getState().loadProject({ ...editor.getState().project, objects, symmetryAxes: { axis: AXIS } });
  return editor;
}

describe('what the selection can do with symmetry', () => {
  it('offers linking, counting the counterparts that overlap their sources', () => {
    const editor = project();
    const p = editor.getState().project;
    expect(selectionSymmetry(core, p, ['far'], AXIS)).toEqual({ kind: 'linkable', overlaps: 0 });
    expect(selectionSymmetry(core, p, ['middle'], AXIS)).toEqual({ kind: 'linkable', overlaps: 3 });
    expect(selectionSymmetry(core, p, [], AXIS)).toEqual({ kind: 'none' });
    expect(selectionSymmetry(core, p, ['far'], null)).toEqual({ kind: 'none' });
  });

  it('names the registry refusal for objects that cannot be linked', () => {
    const p = project().getState().project;
    expect(selectionSymmetry(core, p, ['far', 'held'], AXIS)).toEqual({ kind: 'refused', key: 'symmetry.unsupported' });
  });

  it('reports the links of linked objects and finds every member on their axis', () => {
    const editor = project();
    editor.getState().linkSymmetry('axis', ['far']);
    const p = editor.getState().project;
    const copy = p.objects.find((o) => o.symmetry && o.symmetry.variant === 3)!;
    const state = selectionSymmetry(core, p, [copy.id], AXIS);
    expect(state).toMatchObject({ kind: 'linked', axisIds: ['axis'] });
    expect(membersOnAxes(p, ['axis'])).toHaveLength(4);
  });
});
