import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import type { StitchCommand } from '../model/plan';
import type { DesignObject } from '../model/project';
import { type Core, loadCoreFromBytes } from './core';
import { currentSnapshot } from './stitch-job-requests';
import { readCoreWasm } from './testing';

// Core's native test runs the same cases (core/machine/recognised_shapes_test.cpp).
type Raw = [number, number, StitchCommand['cmd']];
type Expect =
  | { mode: 'running'; stitchLenMm: number; bean: boolean; closed: boolean; anchors: number }
  | { mode: 'fill'; angleDeg: number; spacingMm: number; spacingTolerance: number; box: [number, number, number, number]; boxTolerance: number };
const cases = JSON.parse(readFileSync(new URL('../../core/tests/data/machine/recognition_cases.json', import.meta.url), 'utf8')) as {
  owner: { colorId: string; name: string };
  recognise: { name: string; stitches: Raw[]; expect: Expect | null }[];
};
const commands = (raw: readonly Raw[]): StitchCommand[] => raw.map(([x, y, cmd]) => ({ x, y, cmd }));

function anchorBox(object: DesignObject): number[] {
  const points = object.path.subpaths.flatMap((s) => s.anchors.map((a) => a.p));
  return [Math.min(...points.map((p) => p.x)), Math.min(...points.map((p) => p.y)), Math.max(...points.map((p) => p.x)), Math.max(...points.map((p) => p.y))];
}

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

describe('the WebAssembly core recognises shapes in stitches as the native build does', () => {
  it.each(cases.recognise)('$name', ({ stitches, expect: want }) => {
    const shape = core.recogniseStitchPiece(commands(stitches), cases.owner, currentSnapshot());
    if (want === null) {
      expect(shape).toBeNull();
      return;
    }
    expect(shape).not.toBeNull();
    const { object } = shape!;
    const params = object.params as unknown as Record<string, unknown>;
    expect(shape!.stitches.length).toBeGreaterThan(0);
    expect(params.mode).toBe(want.mode);
    expect(object.colorId).toBe(cases.owner.colorId);
    if (want.mode === 'running') {
      expect(object.name).toBe('Linie');
      expect(params.stitchLenMm as number).toBeCloseTo(want.stitchLenMm, 2);
      expect(params.bean ?? false).toBe(want.bean);
      expect(object.path.subpaths).toHaveLength(1);
      expect(object.path.subpaths[0]!.closed).toBe(want.closed);
      expect(object.path.subpaths[0]!.anchors).toHaveLength(want.anchors);
    } else {
      expect(object.name).toBe('Fill');
      expect(params.angleDeg).toBe(want.angleDeg);
      expect(Math.abs((params.spacingMm as number) - want.spacingMm)).toBeLessThanOrEqual(want.spacingTolerance);
      expect(params.underlay).toBe('none');
      anchorBox(object).forEach((v, k) => expect(Math.abs(v - want.box[k]!)).toBeLessThanOrEqual(want.boxTolerance));
    }
  });
});
