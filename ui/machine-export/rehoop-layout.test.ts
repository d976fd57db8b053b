// The re-hooping export's layout over the WebAssembly core: the window's
// multi-hoop settings give the frames, moved into their hoops, or the
// reason there is no sequence.
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { createViewStore } from '../editor/view-store';
import type { MultiHoopView } from '../model/multi-hoop';
import type { DesignObject, Project } from '../model/project';
import { multiHoopRehoopLayout } from './rehoop-layout';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const fill = (id: string, x: number, y: number, w: number, h: number): DesignObject => ({
  id,
  name: id,
  path: { subpaths: [{ closed: true, anchors: [[x, y], [x + w, y], [x + w, y + h], [x, y + h]].map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false })) }] },
  colorId: 'red',
  params: { mode: 'fill', angleDeg: 0, spacingMm: 0.4, maxStitchLenMm: 4, pullCompMm: 0, underlay: 'none' } as DesignObject['params'],
  visible: true,
  locked: false,
});

const VIEW: MultiHoopView = { enabled: false, mode: 'grid', hoopOverlapMm: 12, stitchOverlapMm: 4, keepWhole: false, offsetMm: { x: 0, y: 0 } };
const project = (objects: DesignObject[], extra: Partial<Project> = {}): Project =>
  ({ designName: 'Wide', objects, palette: [], hoop: { name: '130 x 180', widthMm: 130, heightMm: 180 }, image: null, ...extra }) as Project;

describe('the re-hooping layout', () => {
  it('splits a design wider than the hoop into frames centred on their hoops, even with the canvas showing no split', () => {
    const layout = multiHoopRehoopLayout(core, createViewStore(() => VIEW));
    const frames = layout.frames(project([fill('wide', -125, -60, 250, 120)]));
    expect(Array.isArray(frames)).toBe(true);
    const list = frames as readonly { objects: readonly DesignObject[] }[];
    expect(list).toHaveLength(3);
    for (const frame of list) {
      const xs = frame.objects.flatMap((o) => o.path.subpaths.flatMap((s) => s.anchors.map((a) => a.p.x)));
      expect(Math.max(...xs.map(Math.abs))).toBeLessThanOrEqual(65 + 1e-6);
    }
  });

  it.each<[string, Project, MultiHoopView, string]>([
    ['one hoop is enough', project([fill('small', 0, 0, 20, 20)]), VIEW, 'multihoop.single'],
    ['nothing to bound', project([]), VIEW, 'export.none'],
    ['free hoops without a hoop placed', project([fill('wide', -125, -60, 250, 120)]), { ...VIEW, mode: 'manual' }, 'multihoop.noManual'],
  ])('%s is refused with its reason', (_name, design, view, reason) => {
    expect(multiHoopRehoopLayout(core, createViewStore(() => view)).frames(design)).toBe(reason);
  });
});
