import { beforeAll, describe, expect, it } from 'vitest';
import type { DesignObject, Project } from '../model/project';
import { type Core, CoreError, loadCoreFromBytes } from './core';
import { readCoreWasm } from './testing';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function designObject(id: string, x: number): DesignObject {
  return {
    id,
    name: `Line ${id}`,
    path: {
      subpaths: [{
        closed: false,
        anchors: [
          { p: { x, y: 0 }, hIn: null, hOut: null, smooth: false },
          { p: { x: x + 10, y: 5 }, hIn: null, hOut: null, smooth: false },
        ],
      }],
    },
    colorId: 'th-red',
    params: { mode: 'running', stitchLenMm: 2.5 },
    visible: true,
    locked: false,
  };
}

function project(count: number): Project {
  const base = core.newProject();
  return { ...base, objects: Array.from({ length: count }, (_, i) => designObject(`o${i}`, i)) };
}

describe('records keep their identity across core calls', () => {
  it('answers an already normalised project with the very same record', () => {
    const p = project(3);
    expect(core.normalizeProject(p)).toBe(p);
    // Crossed once, it is now known by number and answered the same again.
    expect(core.recordNumber(p)).toBeDefined();
    expect(core.normalizeProject(p)).toBe(p);
  });

  it('shares every unchanged record when one object is normalised anew', () => {
    const before = core.normalizeProject(project(4));
    const edited = { ...designObject('o2', 2), rotationDeg: -90 } as DesignObject;
    const objects = before.objects.map((o) => (o.id === 'o2' ? edited : o));
    const after = core.normalizeProject({ ...before, objects });

    expect(after).not.toBe(before);
    expect(after.objects).not.toBe(objects);
    expect(after.objects[2]).not.toBe(edited);
    expect(after.objects[2]!.rotationDeg).toBe(270);
    // The path and params of the edited object were already normal.
    expect(after.objects[2]!.path).toBe(edited.path);
    expect(after.objects[2]!.params).toBe(edited.params);
    for (const i of [0, 1, 3]) expect(after.objects[i]).toBe(before.objects[i]);
    expect(after.palette).toBe(before.palette);
    expect(after.hoop).toBe(before.hoop);
  });

  it('gives back a new record where core rewrote it, and the same below it', () => {
    const p = core.normalizeProject(project(2));
    const renamed = core.normalizeProject({ ...p, designName: '  Rose ' });
    expect(renamed.designName).toBe('Rose');
    expect(renamed.objects).toBe(p.objects);
  });

  it('freezes the records core made, so none is changed in place', () => {
    const p = core.normalizeProject({ ...project(1), designName: ' Rose ' });
    expect(Object.isFrozen(p)).toBe(true);
    expect(() => {
      (p as { designName: string }).designName = 'Tulpe';
    }).toThrow(TypeError);
  });

  it('remembers nothing of a failed call and carries on', () => {
    const bad = { ...project(1), objects: [{ id: 7 }] } as unknown as Project;
    expect(() => core.normalizeProject(bad)).toThrowError(new Error('invalid object 1'));
    expect(core.recordNumber(bad)).toBeUndefined();
    expect(core.recordNumber(bad.objects)).toBeUndefined();
    const good = project(1);
    expect(core.normalizeProject(good)).toBe(good);
  });

  it('carries keys that begin with U+0000 through unchanged', () => {
    const generator = { kind: 'text', '\u0000odd': { '\u0000r': 1 } };
    const p = core.normalizeProject({
      ...project(1),
      objects: [{ ...designObject('o0', 0), genId: 'g' }],
      generators: { g: generator },
    });
    expect(p.generators?.g).toEqual(generator);
    expect(JSON.stringify(p.generators)).toBe(JSON.stringify({ g: generator }));
  });

  it('keeps an unchanged record as it was sent, down to the sign of zero', () => {
    const params = core.validateStitchParams(
      { mode: 'satin', widthMm: -0, spacingMm: 0.1 + 0.2, underlay: 'none' },
      'object 1',
    );
    expect(Object.is((params as { widthMm: number }).widthMm, -0)).toBe(true);
    expect(JSON.stringify(params)).toBe('{"mode":"satin","widthMm":0,"spacingMm":0.30000000000000004,"underlay":"none"}');
  });
});

describe('errors come back as the error classes of their kind', () => {
  it('validators throw a plain Error with their message', () => {
    let caught: unknown;
    try {
      core.validateIthParams({ mode: 'ith' });
    } catch (error) {
      caught = error;
    }
    expect(caught).toBeInstanceOf(Error);
    expect(caught).not.toBeInstanceOf(CoreError);
    expect((caught as Error).message).toBe('invalid ITH parameters');
  });

  it('a diagnostic received as data is sanitised', () => {
    expect(core.sanitizeDiagnostic({ stage: 'foo', objectIndex: 2 })).toEqual({ objectIndex: 2 });
    expect(core.sanitizeDiagnostic('nothing')).toBeNull();
  });

  it('ids come from the chosen source', () => {
    core.useUuidSource('sequence');
    expect(core.randomUuid()).toBe('00000000-0000-4000-8000-000000000001');
    core.useUuidSource('random');
    expect(core.randomUuid()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });
});
