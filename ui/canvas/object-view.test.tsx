import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { fillObject, squarePath } from '../editor/store/testing';
import type { DesignObject } from '../model/project';
import type { FillParams } from '../model/stitch-params';
import { Emphasis, ObjectView } from './ObjectView';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function rowMarks(patch: Partial<FillParams>, emphasis = Emphasis.Selected): number[][][] {
  const base = fillObject(core, 'f', squarePath(0, 0, 20));
  const object = { ...base, params: { ...(base.params as FillParams), ...patch } } as DesignObject;
  const html = renderToStaticMarkup(<ObjectView core={core} object={object} hex="#336699" emphasis={emphasis} px={4} stitchView={false} />);
  const d = /class="ov-row-marks" d="([^"]*)"/.exec(html)?.[1];
  if (!d) return [];
  return d.split('M').filter(Boolean).map((line) => line.split('L').map((p) => p.trim().split(' ').map((n) => Math.round(Number(n) * 100) / 100)));
}

describe('the row marks of a selected fill', () => {
  it('are four lines of 0.6 × the shorter side through the middle, a quarter of that apart, along the rows', () => {
    // A 20 mm square: lines 12 mm long, 3 mm apart, about the centre (10, 10).
    expect(rowMarks({ angleDeg: 0 })).toEqual([-4.5, -1.5, 1.5, 4.5].map((dy) => [[4, 10 + dy], [16, 10 + dy]]));
    const turned = rowMarks({ angleDeg: 90 });
    expect(turned.map(([a, b]) => [a![0], b![0]])).toEqual([[5.5, 5.5], [8.5, 8.5], [11.5, 11.5], [14.5, 14.5]]);
  });

  it.each([
    [{ pattern: 'crosshatch' as const }, Emphasis.Selected, 8],
    [{ pattern: 'contour' as const }, Emphasis.Selected, 0],
    [{}, Emphasis.Plain, 0],
  ])('%o (emphasis %s) draws %s lines', (patch, emphasis, lines) => {
    expect(rowMarks(patch, emphasis)).toHaveLength(lines);
  });
});
