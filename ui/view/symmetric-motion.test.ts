import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import type { SymmetryAxis } from '../engine/operations/files';
import { readCoreWasm } from '../engine/testing';
import { fillObject, squarePath, testEditor, testEnv } from '../editor/store/testing';
import type { Path } from '../model/path';
import type { Affine } from '../model/project';
import { symmetricMotion, transformPath } from './symmetric-motion';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const AXIS: SymmetryAxis = { id: 'axis', name: 'Axis', center: { x: 2, y: -3 }, angleDeg: 30, count: 4, visible: true, locked: false };

function linked() {
  const { editor } = testEditor(testEnv(core));
  editor.getState().loadProject({ ...editor.getState().project, objects: [fillObject(core, 'src', squarePath(10, 5, 4))], symmetryAxes: { axis: AXIS } });
  editor.getState().linkSymmetry('axis', ['src']);
  return editor;
}

const points = (path: Path) => path.subpaths.flatMap((s) => s.anchors.map((a) => [a.p.x, a.p.y]));
const expectSamePoints = (a: Path, b: Path) => {
  const pa = points(a);
  const pb = points(b);
  expect(pa.length).toBe(pb.length);
  pa.forEach(([x, y], i) => {
    expect(x).toBeCloseTo(pb[i]![0]!, 6);
    expect(y).toBeCloseTo(pb[i]![1]!, 6);
  });
};

describe('the counterparts of a dragged symmetry member', () => {
  it('move, turned or mirrored, to where the registry puts them once the move is committed', () => {
    const editor = linked();
    const before = editor.getState().project;
    expect(before.objects).toHaveLength(8);
    // Drag a mirrored copy, not the source: its motion reaches the source through the mirror too.
    const dragged = before.objects.find((o) => o.symmetry?.variant === 5)!;
    const motion: Affine = [1, 0, 0, 1, 5, -2];
    const preview = symmetricMotion(core, before, new Set([dragged.id]), motion);
    expect(preview.motions.size).toBe(7);

    editor.getState().setSelection([dragged.id]);
    editor.getState().translateSelection(5, -2);
    const after = editor.getState().project;
    for (const o of before.objects.filter((x) => x.id !== dragged.id)) {
      expectSamePoints(transformPath(o.path, preview.motions.get(o.id)!), after.objects.find((x) => x.id === o.id)!.path);
    }
  });

  it('leaves a link alone when all of it moves, and carries a dragged path into the variants', () => {
    const editor = linked();
    const project = editor.getState().project;
    const all = new Set(project.objects.map((o) => o.id));
    expect(symmetricMotion(core, project, all, [0, 1, -1, 0, 0, 0]).motions.size).toBe(0);

    const source = project.objects.find((o) => o.id === 'src')!;
    const reshaped = squarePath(12, 6, 2);
    const preview = symmetricMotion(core, project, new Set(['src']), null, new Map([['src', reshaped]]));
    const variants = core.symmetryTransforms(AXIS);
    for (const o of project.objects.filter((x) => x !== source)) {
      expectSamePoints(preview.paths.get(o.id)!, transformPath(reshaped, variants[o.symmetry!.variant]!));
    }
  });
});
