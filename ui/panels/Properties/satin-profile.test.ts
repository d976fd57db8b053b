import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { Path } from '../../model/path';
import type { DesignObject, Project } from '../../model/project';
import type { SatinParams, WidthProfilePoint } from '../../model/stitch-params';
import { normaliseSatin } from './SatinSection';
import { addPoint, keyEdit, movePoint, nearestPoint, positionBounds } from './profile-editor';
import { satinSummary, shownSatinParams } from './satin-summary';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const pts = (...list: [number, number][]): WidthProfilePoint[] => list.map(([position, widthMm]) => ({ position, widthMm }));
const subpath = (points: [number, number][], closed: boolean) => ({
  closed,
  anchors: points.map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false })),
});
const circle = (r: number): [number, number][] => Array.from({ length: 72 }, (_, i) => [r * Math.cos((i * Math.PI) / 36), r * Math.sin((i * Math.PI) / 36)]);
const satin = (patch: Partial<SatinParams> = {}): SatinParams => ({ ...(core.defaultStitchParams('satin') as SatinParams), ...patch });
const object = (path: Path, params: Partial<SatinParams> = {}) => ({ id: 'o', path, params: satin(params) }) as unknown as DesignObject;

const shapes = {
  line: (): Path => ({ subpaths: [subpath([[0, 0], [30, 0]], false)] }),
  // Apart and across each other: no band between them.
  twoLines: (): Path => ({ subpaths: [subpath([[0, 0], [30, 0]], false), subpath([[50, 10], [50, 40]], false)] }),
  ring3: (): Path => ({ subpaths: [subpath(circle(10), true), subpath(circle(7), true)] }),
  ring9: (): Path => ({ subpaths: [subpath(circle(20), true), subpath(circle(11), true)] }),
};

describe('the width-profile editor', () => {
  const profile = pts([0, 2], [0.5, 4], [1, 2]);

  it.each([
    ['at 0.5 %: too near the start', 0.005, 3, null],
    ['at 99.5 %: too near the end', 0.995, 3, null],
    ['within 1 % of a point', 0.505, 3, null],
    ['at 25 %, the width rounded to 0.1 mm', 0.25, 3.46, { index: 1, widthMm: 3.5 }],
    ['below 1 mm: raised to 1 mm', 0.75, 0.3, { index: 2, widthMm: 1 }],
    ['above 8 mm: lowered to 8 mm', 0.75, 9.9, { index: 2, widthMm: 8 }],
  ])('adds a point pressed %s', (_case, position, width, expected) => {
    const added = addPoint(profile, position, width, 32);
    if (expected === null) expect(added).toBeNull();
    else expect([added?.index, added?.points[expected.index]]).toEqual([expected.index, { position, widthMm: expected.widthMm }]);
  });

  it('adds no point past 32, or past the branch maximum', () => {
    const full = Array.from({ length: 32 }, (_, i) => ({ position: i / 31, widthMm: 2 }));
    expect(addPoint(full, 0.5, 3, 32)).toBeNull();
    expect(addPoint(full, 0.5, 3, 16_384)?.points).toHaveLength(33);
  });

  it('drags the ends only up and down, and keeps inner points half a percent inside their neighbours', () => {
    expect(movePoint(profile, 0, 0.3, 5.04)[0]).toEqual({ position: 0, widthMm: 5 });
    expect(movePoint(profile, 2, 0.3, 12)[2]).toEqual({ position: 1, widthMm: 8 });
    expect(movePoint(profile, 1, -1, 0)[1]).toEqual({ position: 0.005, widthMm: 1 });
    expect(movePoint(profile, 1, 2, 3)[1]).toEqual({ position: 0.995, widthMm: 3 });
    expect(positionBounds(profile, 1)).toEqual({ min: 0.005, max: 0.995 });
  });

  it.each([
    ['ArrowRight moves an inner point by 1 %', 1, 'ArrowRight', pts([0, 2], [0.51, 4], [1, 2])],
    ['ArrowLeft does not move an end', 0, 'ArrowLeft', null],
    ['ArrowUp widens by 0.1 mm', 0, 'ArrowUp', pts([0, 2.1], [0.5, 4], [1, 2])],
    ['ArrowDown narrows by 0.1 mm', 0, 'ArrowDown', pts([0, 1.9], [0.5, 4], [1, 2])],
    ['Delete removes an inner point', 1, 'Delete', pts([0, 2], [1, 2])],
    ['Backspace keeps an end', 2, 'Backspace', null],
    ['a letter does nothing', 1, 'a', null],
  ] as const)('on a focused point: %s', (_case, index, key, expected) => {
    expect(keyEdit(profile, index, key)).toEqual(expected);
  });

  it('keeps width keys within 1 … 8 mm, and leaves a profile the validator takes after any of its edits', () => {
    expect(keyEdit(pts([0, 1], [1, 8]), 0, 'ArrowDown')).toEqual(pts([0, 1], [1, 8]));
    expect(keyEdit(pts([0, 1], [1, 8]), 1, 'ArrowUp')).toEqual(pts([0, 1], [1, 8]));
    let edited = profile;
    for (let i = 0; i < 40; i++) edited = keyEdit(edited, 1, 'ArrowLeft') ?? edited;
    edited = addPoint(edited, 0.02, 7.77, 32)?.points ?? edited;
    const stored = core.validateStitchParams(satin({ style: 'contour', widthProfile: edited }), 'object 1') as SatinParams;
    expect(stored.widthProfile).toEqual(edited);
  });

  it('smooths in core: ends kept, widths within 1 … 8 mm, and the selection moves to the nearest point', () => {
    const wobble = Array.from({ length: 32 }, (_, i) => ({ position: i / 31, widthMm: i % 2 === 0 ? 2 : 5 }));
    const smooth = core.smoothWidthProfile(wobble);
    expect(smooth.length).toBeLessThan(wobble.length);
    expect([smooth[0], smooth.at(-1)]).toEqual([wobble[0], wobble.at(-1)]);
    expect(smooth.every((p) => p.widthMm >= 1 && p.widthMm <= 8)).toBe(true);
    expect(nearestPoint(pts([0, 2], [0.4, 3], [1, 2]), 0.3)).toBe(1);
  });
});

describe('the satin section over the selection', () => {
  it.each([
    ['a ring and a plain line: contour shown, no band hint', ['ring3', 'line'], { anyContour: true, allCovering: false }],
    ['an O 3 mm wide: a ring band, not too wide', ['ring3'], { allRingBands: true, allCovering: true, tooWide: false }],
    ['an O 9 mm wide: too wide for satin', ['ring9'], { allRingBands: true, tooWide: true }],
    ['two lines not forming a band: ambiguous', ['twoLines'], { anyContour: true, ambiguous: true }],
    ['one line: not ambiguous', ['line'], { anyContour: true, ambiguous: false }],
  ] as const)('%s', (_case, names, expected) => {
    const objects = names.map((name) => object(shapes[name]()));
    const summary = satinSummary(objects, objects.map((o) => core.satinMeasure(o.path, 'auto')));
    expect({ ...summary, tooWide: summary.maxWidthMm > 8 }).toMatchObject(expected);
  });

  it('takes the smallest width from the profile, the set width for contour and foam, else the measure', () => {
    const profiled = object(shapes.line(), { style: 'contour', widthProfile: pts([0, 1.2], [1, 3]) });
    const foam = object(shapes.ring3(), { foam: true, widthMm: 5 });
    const contour = object(shapes.line(), { widthMm: 2.5 });
    const measured = object(shapes.ring3());
    const objects = [profiled, foam, contour, measured];
    const summary = satinSummary(objects, objects.map((o) => core.satinMeasure(o.path, (o.params as SatinParams).style)));
    expect(summary.minWidthMm).toBe(1.2);
    expect(summary.minOtherWidthMm).toBe(2.5);
    const ring = satinSummary([measured], [core.satinMeasure(measured.path, 'auto')]);
    expect(ring.minWidthMm).toBeGreaterThan(2.6);
    expect(ring.minWidthMm).toBeLessThan(3.4);
    expect(ring.minOtherWidthMm).toBe(Infinity);
  });

  it('writes a branch profile in place of the chosen branch, and turning the profile off removes them all', () => {
    const branches = [pts([0, 2], [1, 2]), pts([0, 3], [1, 3])];
    const params = satin({ pathRole: 'centerline', subpathWidthProfiles: branches, widthProfile: pts([0, 2], [1, 2]) });
    expect(normaliseSatin(params, { widthProfile: pts([0, 0.5], [1, 4]) }, core.clampSatinWidth, 1)).toEqual({
      widthProfile: undefined,
      subpathWidthProfiles: [branches[0], pts([0, 1], [1, 4])],
    });
    expect(normaliseSatin(params, { widthProfile: undefined }, core.clampSatinWidth, 1)).toEqual({ widthProfile: undefined, subpathWidthProfiles: undefined });
  });
});

describe('the satin params the section shows', () => {
  it('are the source’s for a copy in a joined symmetry, and the object’s own otherwise', () => {
    const source = { ...object(shapes.line(), { widthMm: 3, widthProfile: pts([0, 2], [1, 3]) }), id: 'src', symmetry: { linkId: 'j', sourceId: 'src', variant: 0 } };
    const copy = {
      ...object(shapes.line(), { pathRole: 'centerline', subpathWidthProfiles: [pts([0, 2], [1, 3])] }),
      id: 'copy',
      symmetry: { linkId: 'j', sourceId: 'src', variant: 0, variants: [0, 1], componentKey: 'c0' },
    };
    const mirrored = { ...object(shapes.line(), { widthMm: 5 }), id: 'm', symmetry: { linkId: 'plain', sourceId: 'src', variant: 1 } };
    const project = { objects: [source, copy, mirrored], symmetryLinks: { j: { id: 'j', joined: {} }, plain: { id: 'plain' } } } as unknown as Project;
    expect(shownSatinParams(project, copy)).toBe(source.params);
    expect(shownSatinParams(project, mirrored)).toBe(mirrored.params);
    expect(shownSatinParams(project, source)).toBe(source.params);
  });
});
