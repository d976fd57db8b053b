// How heavy a design is to compile: core estimates it from the paths
// (`designLoad`); the preview decides by it whether a compile may run on the
// page, where a long one would freeze the window, or goes to the stitch
// worker. One answer per objects array, which is immutable.
import type { DesignLoad, WorkloadOperations } from '../engine/operations/workload';
import type { DesignObject } from '../model/project';

export type { DesignLoad } from '../engine/operations/workload';

export type WorkloadCore = Pick<WorkloadOperations, 'designLoad'>;

export enum HiddenObjects {
  /** Only visible objects count, as the compile sees them. */
  Skip,
  Include,
}

const loads = new WeakMap<readonly DesignObject[], DesignLoad[]>();

export function designLoadOf(core: WorkloadCore, objects: readonly DesignObject[], hidden = HiddenObjects.Skip): DesignLoad {
  const known = loads.get(objects) ?? [];
  const load = known[hidden] ?? core.designLoad(objects, hidden === HiddenObjects.Include);
  known[hidden] = load;
  loads.set(objects, known);
  return load;
}

export const estimateWorkload = (core: WorkloadCore, objects: readonly DesignObject[], hidden = HiddenObjects.Skip) => {
  const { stitches, rasterCells } = designLoadOf(core, objects, hidden);
  return { stitches, rasterCells };
};

/** Quilt, in-the-hoop or redwork objects, or a workload at the thresholds: only the worker may compile it. */
export const needsWorker = (core: WorkloadCore, objects: readonly DesignObject[], hidden = HiddenObjects.Skip) =>
  designLoadOf(core, objects, hidden).needsWorker;

/** Worker modes, or 12 visible objects or 600 anchors. */
export const isComplexDesign = (core: WorkloadCore, objects: readonly DesignObject[], hidden = HiddenObjects.Skip) =>
  designLoadOf(core, objects, hidden).complex;

export const isHeavyDesign = (core: WorkloadCore, objects: readonly DesignObject[], hidden = HiddenObjects.Skip) =>
  designLoadOf(core, objects, hidden).heavy;

/** From 8000 stitches a stitch-file tab takes a moment to show. */
export const isLargeStitchCount = (count: number) => count >= 8000;
