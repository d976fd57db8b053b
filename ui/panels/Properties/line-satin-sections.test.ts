import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { DesignObject } from '../../model/project';
import type { RunningParams, SatinParams } from '../../model/stitch-params';
import { defaultPitch, routeChange, styleChange } from './LineSections';
import { foamChange, normaliseSatin, profileApplies, startProfile } from './SatinSection';
import { mergeParams } from './panel-edits';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const satin = (patch: Partial<SatinParams> = {}): SatinParams => ({ ...(core.defaultStitchParams('satin') as SatinParams), ...patch });
const running = (patch: Partial<RunningParams> = {}): RunningParams => ({ ...(core.defaultStitchParams('running') as RunningParams), ...patch });
const stored = (params: object) => core.validateStitchParams(params, 'object 1');

describe('the satin section writes', () => {
  it('foam on a 2.5 mm satin of spacing 0.24 mm as width 4 mm, spacing 0.15 mm and no underlay; off only drops foam', () => {
    const params = satin({ widthMm: 2.5, spacingMm: 0.24, underlay: 'zigzag' });
    expect(stored(mergeParams(params, foamChange(params, true)))).toMatchObject({ foam: true, widthMm: 4, spacingMm: 0.15, underlay: 'none' });
    const foamed = satin({ foam: true, widthMm: 5 });
    expect(mergeParams(foamed, foamChange(foamed, false))).toEqual(satin({ widthMm: 5 }));
  });

  it('clamps widths to 1 … 8 mm and scales the branch profiles by the new width, capped at 8 mm', () => {
    const clamp = core.clampSatinWidth;
    expect(normaliseSatin(satin(), { widthMm: 12 }, clamp)).toEqual({ widthMm: 8 });
    expect(normaliseSatin(satin(), { widthProfile: [{ position: 0, widthMm: 0.2 }, { position: 1, widthMm: 9 }] }, clamp)).toEqual({
      widthProfile: [{ position: 0, widthMm: 1 }, { position: 1, widthMm: 8 }],
    });
    const branched = satin({ widthMm: 2, subpathWidthProfiles: [[{ position: 0, widthMm: 1 }, { position: 1, widthMm: 3 }]] });
    expect(normaliseSatin(branched, { widthMm: 4 }, clamp).subpathWidthProfiles).toEqual([[{ position: 0, widthMm: 2 }, { position: 1, widthMm: 6 }]]);
    expect(normaliseSatin(branched, { widthMm: 8 }, clamp).subpathWidthProfiles).toEqual([[{ position: 0, widthMm: 4 }, { position: 1, widthMm: 8 }]]);
  });

  it('starts a width profile the validator takes: three equal points on an open line only', () => {
    expect(stored(satin({ style: 'contour', widthProfile: startProfile(3) }))).toMatchObject({ widthProfile: startProfile(3) });
    const line = { path: { subpaths: [{ closed: false, anchors: [] }] }, params: satin() } as unknown as DesignObject;
    const ring = { path: { subpaths: [{ closed: true, anchors: [] }] }, params: satin() } as unknown as DesignObject;
    expect([profileApplies([line]), profileApplies([line, ring]), profileApplies([{ ...ring, params: satin({ pathRole: 'centerline' }) }])]).toEqual([true, false, true]);
  });
});

describe('the running section writes', () => {
  it('redwork for a bean-stitched line as plain, without bean or basting', () => {
    const bean = running({ bean: true, style: 'bean' });
    expect(stored(mergeParams(bean, routeChange('redwork')))).toEqual({ mode: 'running', stitchLenMm: 2.5, style: 'plain', route: 'redwork' });
    expect(stored(mergeParams(running({ route: 'redwork', redworkGapMm: 0.5 }), routeChange('contour')))).toEqual(stored(running()));
  });

  it.each([
    ['bean', { style: 'bean', bean: true }],
    ['hand', { style: 'hand' }],
    ['plain', { style: 'plain' }],
  ] as const)('style %s, with basting kept only for plain', (style, expected) => {
    const written = stored(mergeParams(running({ basting: true }), styleChange(style)));
    expect(written).toMatchObject(expected);
    expect('basting' in written).toBe(style === 'plain');
  });

  it('gives each style its default pitch', () => {
    expect([defaultPitch('cross', 2, 2.5), defaultPitch('rope', 2, 2.5), defaultPitch('chain', 0.6, 2.5), defaultPitch('plain', 2, 1)]).toEqual([3.2, 0.35, 0.6, 1.5]);
  });
});
