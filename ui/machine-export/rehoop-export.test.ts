import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Core } from '../engine/core';
import { fillObject, squarePath } from '../editor/store/testing';
import type { RehoopFrame, RehoopRefusal } from './rehoop-export';
import type { DesignExportParts } from './design-export';
import { loadExportRoad, runningLine, testPlans, unstamped } from './testing';

let road: Awaited<ReturnType<typeof loadExportRoad>>;
beforeAll(async () => {
  road = await loadExportRoad();
});
afterAll(() => {
  vi.unstubAllGlobals();
});

// Each hoop as the layout hands it over: a registration mark above a square, in the hoop's own frame.
const hoop = (core: Core, k: number): RehoopFrame => ({
  objects: [runningLine(core, `mark-${k}`, [[-5, -40], [5, -40]], { registration: true }), fillObject(core, `part-${k}`, squarePath(-10, -10, 20))],
});

function setUp(frames: (core: Core) => readonly RehoopFrame[] | RehoopRefusal, parts: Partial<DesignExportParts> = {}) {
  const { core } = road;
  const win = road.window({ rehoopLayout: { frames: () => frames(core) }, ...parts });
  const layout = frames(core);
  const objects = typeof layout === 'string' ? [fillObject(core, 'a', squarePath(0, 0, 10))] : layout.flatMap((frame) => frame.objects);
  win.editor.getState().commit({ ...win.editor.getState().project, designName: 'Big Rose', objects });
  return { ...win, core };
}

describe('the re-hooping sequence', () => {
  it('writes one file per hoop, and only the hoops after the first stop after their registration marks', async () => {
    const { core, exports, toasts, sent } = setUp((c) => [hoop(c, 1), hoop(c, 2), hoop(c, 3)]);
    await exports.run({ kind: 'rehoop', format: 'dst' });
    const [args] = sent();
    expect(args!.folder).toBe(true);
    const names = args!.files.map((file) => file.name);
    expect(names.map((name) => unstamped(name))).toEqual(['Big Rose_Rahmen1.dst', 'Big Rose_Rahmen2.dst', 'Big Rose_Rahmen3.dst']);
    expect(new Set(names.map((name) => name.slice(0, 13))).size).toBe(1);  // one stamp for the whole sequence
    // A DST keeps a stop as a colour change: where it falls tells whether the hoop waits after its marks.
    const firstHalt = args!.files.map((file) => {
      const plan = core.openStitchFile(file.name, new Uint8Array(file.data));
      const at = plan.stitches.findIndex((command) => command.cmd === 'colorChange');
      return at < 0 ? null : plan.stitches.slice(0, at).filter((command) => command.cmd === 'stitch').every((command) => Math.abs(command.y + 40) < 0.2);
    });
    expect(firstHalt).toEqual([null, true, true]);
    expect(toasts).toEqual([['ok', '3 hoop files exported (…_Rahmen1, _Rahmen2 …).']]);
  });

  it('gives a hoop without stitches no file and does not reuse its number', async () => {
    const { exports, toasts, sent } = setUp((c) => [hoop(c, 1), { objects: [] }, hoop(c, 3)]);
    await exports.run({ kind: 'rehoop', format: 'exp' });
    expect(sent()[0]!.files.map((file) => unstamped(file.name))).toEqual(['Big Rose_Rahmen1.exp', 'Big Rose_Rahmen3.exp']);
    expect(toasts).toEqual([['ok', '2 hoop files exported (…_Rahmen1, _Rahmen2 …).']]);
  });

  it.each([
    ['light frames compile on the page', false, []],
    ['heavy frames compile in the stitch worker, one job per frame of the split', true, [':export-frame:0', ':export-frame:1']],
  ] as const)('%s', async (_name, heavy, jobs) => {
    const worker = await testPlans(road.core, { heavy });
    const { exports, sent, editor } = setUp((c) => [hoop(c, 1), hoop(c, 2)], { plans: worker.plans });
    const tab = editor.getState().activeTabId;
    await exports.run({ kind: 'rehoop', format: 'dst' });
    expect(worker.submitted.map((job) => [job.kind, job.key])).toEqual(jobs.map((suffix) => ['compile', `${tab}${suffix}`]));
    expect(worker.submitted.map((job) => job.options)).toEqual(
      jobs.map((_j, k) => ({ stopAfterRegistration: k > 0, tieStitches: true, multiHoop: true })),
    );
    expect(worker.released).toEqual(worker.submitted.map((job) => job.key));
    expect(worker.pageCompiles()).toBe(heavy ? 0 : 2);
    expect(sent()[0]!.files).toHaveLength(2);
  });

  it('says why when the layout gives no sequence', async () => {
    const { exports, toasts, sent } = setUp(() => 'multihoop.single');
    await exports.run({ kind: 'rehoop', format: 'dst' });
    expect(sent()).toEqual([]);
    expect(toasts).toEqual([['err', 'The design fits in one hoop — no splitting needed.']]);
  });
});

describe('in-the-hoop file stems', () => {
  it('name each frame after the design and its root, cleaned and cut to 70 characters', async () => {
    const { ithFileStems } = await import('./ith-export');
    const project = (objects: { id: string; name: string }[]) => ({ objects }) as never;
    const pkg = {
      frames: [
        { index: 1, rootId: 'f', project: project([{ id: 'f', name: 'Flap' }]), plan: {} as never, objectIds: [] },
        { index: 12, project: project([]), plan: {} as never, objectIds: [] },
      ],
    };
    expect(ithFileStems(pkg, 'Bag/2024')).toEqual(['Bag_2024_ITH01_Flap', 'Bag_2024_ITH12_Assembly']);
    const long = ithFileStems(pkg, 'x'.repeat(80))[0]!;
    expect(long).toBe(`${'x'.repeat(70)}_ITH01_Flap`);
    expect(ithFileStems(pkg, ' . ')[0]).toBe('ITH_ITH01_Flap');
  });
});
