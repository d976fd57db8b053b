// The canvas's stitch picture of a 300-object design: building the
// per-object thread instances from the compiled plan (the work after every
// new plan) and cutting them into fabric slices (every redraw).
// Run with: npx vitest bench --run bench/stitch-picture.bench.ts
import { bench, describe } from 'vitest';
import { coreOf, loadCoreDoor } from '../engine/core';
import { ownerRanges } from '../engine/operations/plan';
import { compileCoreWasm } from '../engine/testing';
import type { DesignObject, Project } from '../model/project';
import { fabricSlices, stitchPicture } from '../canvas/stitch-picture';

const core = coreOf(await loadCoreDoor(await compileCoreWasm()));
const a = (x: number, y: number) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
const modes = ['fill', 'running', 'satin'] as const;
const base = core.newProject();
const objects: DesignObject[] = Array.from({ length: 300 }, (_, i) => {
  const x = -45 + (i % 20) * 4.5;
  const y = -45 + Math.floor(i / 20) * 6;
  const mode = modes[i % 3]!;
  const closed = mode === 'fill';
  const anchors = closed ? [a(x, y), a(x + 3.5, y), a(x + 3.5, y + 4.5), a(x, y + 4.5)] : [a(x, y), a(x + 2, y + 4), a(x + 3.5, y + 1)];
  return {
    id: `o${i}`, name: `o${i}`, path: { subpaths: [{ closed, anchors }] }, colorId: base.palette[i % base.palette.length]!.id,
    params: core.defaultStitchParams(mode), visible: true, locked: false,
  } as unknown as DesignObject;
});
const project: Project = { ...base, objects };
const plan = core.compileProjectPlan(project);
const owners = ownerRanges(plan);
const picture = stitchPicture(plan, owners, objects);
const fabrics = objects.filter((_, i) => i % 30 === 0).map((o) => o.id);

describe(`stitch picture of 300 objects (${picture.buffers.count} segments)`, () => {
  bench('instances from the plan', () => {
    stitchPicture(plan, owners, objects);
  });
  bench('fabric slices for 10 fabrics', () => {
    fabricSlices(picture, fabrics);
  });
});
