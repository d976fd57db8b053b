// A commit on a 300-object design through the facade, against the same
// call when every record must cross. Run with: npx vitest bench --run engine/records.bench.ts
import { bench, describe } from 'vitest';
import type { DesignObject, Project } from '../model/project';
import { loadCoreFromBytes } from './core';
import { readCoreWasm } from './testing';

const core = await loadCoreFromBytes(readCoreWasm());

function designObject(i: number): DesignObject {
  const anchors = Array.from({ length: 12 }, (_, k) => ({
    p: { x: i + k * 0.5, y: k * 0.25 },
    hIn: null,
    hOut: { x: i + k * 0.5 + 0.1, y: k * 0.25 },
    smooth: false,
  }));
  return {
    id: `object-${i}`,
    name: `Object ${i}`,
    path: { subpaths: [{ closed: true, anchors }] },
    colorId: 'th-red',
    params: { mode: 'fill', angleDeg: 45, spacingMm: 0.24, maxStitchLenMm: 4, pullCompMm: 0.2, underlay: 'zigzag' },
    visible: true,
    locked: false,
  };
}

const design: Project = core.normalizeProject({
  ...core.newProject(),
  objects: Array.from({ length: 300 }, (_, i) => designObject(i)),
});
let round = 0;

describe('normalizeProject on 300 objects', () => {
  bench('commit: one object replaced, the rest known by number', () => {
    const objects = design.objects.slice();
    objects[150] = designObject(1000 + round++);
    core.normalizeProject({ ...design, objects });
  });

  bench('first crossing: every record new', () => {
    // A structural copy: equal content, but no record is known yet.
    core.normalizeProject(structuredClone(design));
  });
});
