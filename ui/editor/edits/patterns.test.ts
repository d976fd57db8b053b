import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import { type GeneratorRecord, type LetteringServices, noLettering } from '../lettering';
import { fillObject, squarePath, testEditor, testEnv } from '../store/testing';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

// A stand-in layout: `count` copies of the first part, tagged with the generator.
const laidOut: LetteringServices = {
  ...noLettering,
  patternGeneratorObjects: (id, spec) =>
    Array.from({ length: spec.count as number }, (_, i) => ({
      ...fillObject(core, `${id}-${i}`, (spec.motif as Path) ?? squarePath(0, 0, 1)),
      genId: id,
      patternPose: { part: 0, angle: 0, x: i, y: 0, rigid: true },
    })),
};

const line = (x0: number, x1: number, y = 0): Path => ({
  subpaths: [{ closed: false, anchors: [x0, x1].map((x) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false })) }],
});

function editorWith(lettering: LetteringServices, objects: DesignObject[]) {
  const { editor } = testEditor(testEnv(core, lettering));
  editor.getState().addObjects(objects);
  return editor;
}

describe('patterns', () => {
  it('a radial pattern takes the place of its parts and selects its copies', () => {
    const editor = editorWith(laidOut, [fillObject(core, 'first', squarePath(50, 0, 1)), fillObject(core, 'a', squarePath(0, 0, 4)), fillObject(core, 'b', squarePath(5, 0, 2))]);
    editor.getState().createRadialPattern(['a', 'b'], { x: 0, y: 20 });
    const { project, selection } = editor.getState();
    const [id, spec] = Object.entries(project.generators!)[0]!;
    expect(spec).toMatchObject({ kind: 'pattern', count: 6, motifSizeMm: 4, radial: { pivot: { x: 0, y: 20 }, baseSizeMm: 4 } });
    expect((spec.parts as unknown[]).length).toBe(2);
    expect(project.objects.map((o) => o.id)).toEqual(['first', ...Array.from({ length: 6 }, (_, i) => `${id}-${i}`)]);
    expect(selection).toHaveLength(6);
  });

  it('a flat line gives the radial pattern its width, else half a millimetre, as base size', () => {
    for (const [path, base] of [[line(0, 3), 3], [line(0, 0.2), 0.5]] as const) {
      const editor = editorWith(laidOut, [fillObject(core, 'l', path)]);
      editor.getState().createRadialPattern(['l'], { x: 0, y: 0 });
      const spec = Object.values(editor.getState().project.generators!)[0] as GeneratorRecord;
      expect((spec.radial as { baseSizeMm: number }).baseSizeMm).toBeCloseTo(base, 9);
    }
  });

  it('a motif along a path is laid at unit height as often as it fits, the path left in place', () => {
    const editor = editorWith(laidOut, [fillObject(core, 'motif', squarePath(10, 10, 4)), fillObject(core, 'path', line(0, 40))]);
    editor.getState().createPatternGenerator(['motif', 'path'], 'path', 1);
    const { project } = editor.getState();
    const spec = Object.values(project.generators!)[0] as GeneratorRecord;
    expect(spec).toMatchObject({ kind: 'pattern', count: 10, pitchDeg: 90, pathId: 'path', motifSizeMm: 4 });
    const corners = (spec.motif as Path).subpaths[0]!.anchors.map((a) => a.p);
    expect(corners[0]).toEqual({ x: -0.5, y: -0.5 });
    expect(corners[2]).toEqual({ x: 0.5, y: 0.5 });
    expect(project.objects.some((o) => o.id === 'motif')).toBe(false);
    expect(project.objects[0]!.id).toBe('path');
  });

  it('without a layout nothing changes', () => {
    const editor = editorWith(noLettering, [fillObject(core, 'a', squarePath(0, 0, 4)), fillObject(core, 'path', line(0, 40))]);
    const before = editor.getState();
    editor.getState().createRadialPattern(['a'], { x: 0, y: 0 });
    editor.getState().createPatternGenerator(['a'], 'path', 0);
    expect(editor.getState()).toBe(before);
  });
});
