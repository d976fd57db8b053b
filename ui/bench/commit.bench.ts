// The editor's commit on a design of 300 objects, 24 of which are one
// symmetric source and its copies: time per commit, and the share of it
// spent on the crossing into core (the record wire's request and answer on
// this side; core's own reading of them counts to core).
// Run with: npx vitest bench --run bench/commit.bench.ts
import { afterAll, bench, describe } from 'vitest';
import { CORE_OPERATIONS, type Core, type CoreDoor, coreOf, loadCoreDoor } from '../engine/core';
import type { SymmetryAxis } from '../engine/operations/files';
import { compileCoreWasm } from '../engine/testing';
import type { DesignObject, Project } from '../model/project';
import type { Path } from '../model/path';
import { testEditor, testEnv } from '../editor/store/testing';
import { cutWithLine } from '../editor/shapes/knife';

const PLAIN_OBJECTS = 276;
// An axis of count 12 gives 24 variants, the source among them.
const AXIS: SymmetryAxis = { id: 'axis', name: 'Axis', center: { x: 0, y: 0 }, angleDeg: 90, count: 12, visible: true, locked: false };

interface Clock {
  core: number;
  methods: number;
  calls: number;
  textBytes: number;
}
const clock: Clock = { core: 0, methods: 0, calls: 0, textBytes: 0 };
// Core's time by operation, over the whole run.
const byOperation = new Map<string, number>();

// Core's own time is what its door takes; what a method takes beyond it is the wire's.
function timedCore(door: CoreDoor): Core {
  const timedDoor: CoreDoor = {
    version: door.version,
    call(name, request, buffers) {
      const start = performance.now();
      const answer = door.call(name, request, buffers);
      const took = performance.now() - start;
      clock.core += took;
      byOperation.set(name, (byOperation.get(name) ?? 0) + took);
      clock.calls++;
      clock.textBytes += request.length + (answer.ok ? answer.value.length : answer.error.length);
      return answer;
    },
  };
  const core = coreOf(timedDoor);
  const timed: Record<string, unknown> = { ...core };
  for (const name of Object.keys(CORE_OPERATIONS)) {
    const method = (core as unknown as Record<string, (...args: unknown[]) => unknown>)[name]!;
    timed[name] = (...args: unknown[]) => {
      const start = performance.now();
      try {
        return method(...args);
      } finally {
        clock.methods += performance.now() - start;
      }
    };
  }
  return timed as unknown as Core;
}

function ring(cx: number, cy: number, r: number): Path {
  const anchors = Array.from({ length: 12 }, (_, k) => {
    const a = (k / 12) * 2 * Math.PI;
    const p = { x: cx + r * Math.cos(a), y: cy + r * Math.sin(a) };
    return { p, hIn: null, hOut: { x: p.x - 0.3 * Math.sin(a), y: p.y + 0.3 * Math.cos(a) }, smooth: false };
  });
  return { subpaths: [{ closed: true, anchors }] };
}

const core = timedCore(await loadCoreDoor(await compileCoreWasm()));
const env = testEnv(core);
const { editor } = testEditor(env);
const fill = core.defaultStitchParams('fill');
const object = (id: string, path: Path): DesignObject => ({ id, name: id, path, colorId: 'red', params: fill, visible: true, locked: false });
const plain = Array.from({ length: PLAIN_OBJECTS }, (_, i) => object(`o${i}`, ring(-60 + (i % 24) * 5, -60 + Math.floor(i / 24) * 5, 2)));
const design: Project = { ...editor.getState().project, objects: [...plain, object('source', ring(20, 8, 3))], symmetryAxes: { axis: AXIS } };
editor.getState().loadProject(core.linkSymmetry(design, 'axis', ['source']));
if (editor.getState().project.objects.length !== 300) throw new Error(`the design has ${editor.getState().project.objects.length} objects`);

let step = 0;
const s = () => editor.getState();
const reports: { name: string; clock: Clock; commits: number; total: number; operations: Map<string, number> }[] = [];

function measured(name: string, commit: () => void): () => void {
  const report = { name, clock: { core: 0, methods: 0, calls: 0, textBytes: 0 }, commits: 0, total: 0, operations: new Map<string, number>() };
  reports.push(report);
  return () => {
    const before = { ...clock };
    const operationsBefore = new Map(byOperation);
    const start = performance.now();
    commit();
    for (const [op, ms] of byOperation) report.operations.set(op, (report.operations.get(op) ?? 0) + ms - (operationsBefore.get(op) ?? 0));
    report.total += performance.now() - start;
    report.commits++;
    for (const key of Object.keys(clock) as (keyof Clock)[]) report.clock[key] += clock[key] - before[key];
  };
}

describe('a commit on 300 objects with 24 symmetric copies', () => {
  bench('move the symmetric source (23 copies follow)', measured('source', () => s().setObjectPath('source', ring(20 + (++step % 7) * 0.1, 8, 3))));
  bench('move one plain object', measured('plain', () => s().setObjectPath('o150', ring(10 + (++step % 7) * 0.1, 10, 2))));
  bench('rename the design (no object changes)', measured('rename', () => s().setDesignName(`Design ${++step}`)));
});

const fifty = plain.slice(100, 150).map((o) => o.id);
// Straight through o182, a ring about (10, -25).
const across = [{ x: 5, y: -25 }, { x: 15, y: -25 }];

describe('editing actions on the same design', () => {
  bench('move 50 selected objects', measured('move 50', () => {
    s().setSelection(fifty);
    s().translateSelection(++step % 2 ? 0.5 : -0.5, 0);
  }));
  bench('turn one object a quarter', measured('turn', () => {
    s().setSelection(['o150']);
    s().rotateSelection(90, { x: 10, y: 10 });
  }));
  bench('cut one object in two with the knife (and undo)', measured('knife', () => {
    const target = s().project.objects.find((o) => o.id === 'o182')!;
    s().applyObjectEdits(cutWithLine(env, target, across).edits!);
    s().undo();
  }));
});

afterAll(() => {
  const operations = [...byOperation].map(([name, ms]) => `${name} ${ms.toFixed(0)} ms`).join(', ');
  console.log(`core time by operation over the run: ${operations}`);
  for (const r of reports) {
    if (r.commits === 0) continue;
    const wire = r.clock.methods - r.clock.core;
    const perCommit = (x: number) => (x / r.commits).toFixed(3);
    console.log(
      `${r.name}: ${perCommit(r.total)} ms a commit, core ${perCommit(r.clock.core)} ms, wire ${perCommit(wire)} ms ` +
        `(${((100 * wire) / r.total).toFixed(1)} %), ${(r.clock.calls / r.commits).toFixed(1)} crossings, ` +
        `${Math.round(r.clock.textBytes / r.commits)} bytes of wire text; core by operation: ` +
        [...r.operations].filter(([, ms]) => ms > 0).map(([op, ms]) => `${op} ${perCommit(ms)}`).join(', '),
    );
  }
});
