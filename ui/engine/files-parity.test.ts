import { readFileSync, readdirSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from './core';
import { SymmetryError } from './operations/files';
import { type CoreCase, itAnswersCases, readCaseTable, thrownBy } from './parity';
import { readCoreWasm } from './testing';

type FileCase = CoreCase;

const DATA = new URL('../../core/tests/data/', import.meta.url);
const PROJECTS = new URL('projects/', DATA);

// Core's native tests run the same table (core/model/file_cases_test.cpp).
const cases = readCaseTable<FileCase>('file_cases.json');

function fixture(name: string): string {
  return readFileSync(new URL(name, PROJECTS), 'utf8');
}

// {"fixture": name} stands for the text of a project fixture.
function resolve(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(resolve);
  if (value !== null && typeof value === 'object') {
    const keys = Object.keys(value);
    if (keys.length === 1 && keys[0] === 'fixture') return fixture((value as { fixture: string }).fixture);
  }
  return value;
}

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function run(c: FileCase): unknown {
  // Each case starts the id counter afresh, as the native run does.
  core.useUuidSource('sequence');
  const args = resolve(c.args) as unknown[];
  if (c.fn === 'clampStrokeToSector') {
    // The table keeps core's flat form of a stroke; the facade takes and gives points.
    const flat = args[0] as number[];
    const points = flat.flatMap((value, i) => (i % 2 === 0 ? [{ x: value, y: flat[i + 1] ?? NaN }] : []));
    const out = core.clampStrokeToSector(points, args[1] as never, args[2] as number, args[3] as number);
    return out.flatMap((p) => [p.x, p.y]);
  }
  const operation = (core as unknown as Record<string, ((...a: unknown[]) => unknown) | undefined>)[c.fn];
  if (!operation) throw new Error(`the facade has no operation ${c.fn}`);
  return operation(...args);
}

describe('the WebAssembly core answers the file cases as the native build does', () => {
  it('has cases to compare', () => {
    expect(cases.length).toBeGreaterThan(100);
  });

  itAnswersCases(cases, run);
});

describe('project fixtures through the facade', () => {
  const files = readdirSync(PROJECTS).filter((name) => name.endsWith('.tsr'));

  it.each(files)('%s opens, writes back as the lowest version and reads back equal', (name) => {
    const project = core.parseProject(fixture(name), 'Datei');
    const text = core.serializeProject(project);
    const file = JSON.parse(text) as { kind: string; version: number };
    expect(file.kind).toBe('tessaryn-project');
    expect(file.version).toBe(core.projectFileVersion(project));
    const again = core.parseProject(text, 'Datei');
    expect(core.serializeProject(again)).toBe(text);
  });

  it('a damaged file fails with the reader message and leaves the open project as it was', () => {
    const project = core.parseProject(fixture('v01-two-objects.tsr'), 'Datei');
    const before = JSON.stringify(project);
    const text = core.serializeProject(project);
    expect(() => core.parseProject(text.slice(0, text.length / 2))).toThrow('not valid JSON');
    expect(() => core.parseProject(text.replace('"version":1', '"version":17'))).toThrow(
      'unsupported project version 17',
    );
    expect(JSON.stringify(project)).toBe(before);
    expect(core.serializeProject(project)).toBe(text);
  });

  it('a step that changes nothing answers the very same records', () => {
    const project = core.parseProject(fixture('v08-placement.tsr'), 'Datei');
    expect(core.propagateSymmetry(project, project)).toBe(project);
    expect(core.unlinkSymmetry(project, ['none'])).toBe(project);
    const object = project.objects[0]!;
    // The identity keeps the path record; a move makes a new one and keeps the rest.
    expect(core.transformObject(object, [1, 0, 0, 1, 0, 0]).path).toBe(object.path);
    const moved = core.transformObject(object, [1, 0, 0, 1, 5, 0]);
    expect(moved.path).not.toBe(object.path);
    expect(moved.name).toBe(object.name);
    const renamed = { ...project, designName: 'Neu' };
    expect(core.serializeProject(renamed)).toContain('"designName":"Neu"');
  });

  it('symmetry edits fail as SymmetryError with their message key', () => {
    const project = core.parseProject(fixture('v01-fill.tsr'), 'Datei');
    const caught = thrownBy(() => core.linkSymmetry(project, 'missing', [project.objects[0]!.id]));
    expect(caught).toBeInstanceOf(SymmetryError);
    expect((caught as Error).message).toBe('symmetry.missingAxis');
  });

  it('stitch documents round-trip with new block ids', () => {
    const doc = core.parseStitchDoc(
      JSON.stringify({ kind: 'tessaryn-stitchdoc', version: 1, blocks: [{ stitches: [[123, -52, 0]] }] }),
    );
    expect(doc.blocks[0]!.stitches[0]).toEqual({ x: 12.3, y: -5.2, cmd: 'stitch' });
    const text = core.serializeStitchDoc(doc);
    expect(JSON.parse(text).blocks[0].stitches).toEqual([[123, -52, 0]]);
    expect(core.parseStitchDoc(text).blocks[0]!.id).not.toBe(doc.blocks[0]!.id);
  });
});
