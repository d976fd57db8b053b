// The multi-hoop frames the compile driver shows one at a time: core lays
// out the hoop cells and splits the objects over them; each frame is
// compiled as a design of its own in its hoop's frame.
import type { PlanOperations } from '../engine/operations/plan';
import type { MultiHoopFrame, MultiHoopView } from '../model/multi-hoop';
import type { Project } from '../model/project';

type MultiHoopCore = Pick<PlanOperations, 'multiHoopCells' | 'splitIntoHoops' | 'frameToHoop'>;

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The frames of a project under the view's multi-hoop record; none for a single hoop. */
export function multiHoopFrames(core: MultiHoopCore) {
  return (project: Project, view: MultiHoopView): { frames: readonly MultiHoopFrame[]; error: string | null } => {
    const manual = view.mode === 'manual';
    const cells = core.multiHoopCells(project.objects, project.hoop, project.manualHoops ?? [], view);
    // One cell is no layout: the design fits its hoop.
    if (cells.length <= 1) return { frames: [], error: null };
    try {
      const keepWhole = manual || view.keepWhole;
      return { frames: core.splitIntoHoops(project.objects, cells, view.hoopOverlapMm, view.stitchOverlapMm, keepWhole, manual), error: null };
    } catch (error) {
      return { frames: [], error: messageOf(error) };
    }
  };
}

/** A frame as a design of its own: its objects in the hoop's frame, without the background image. */
export function frameProject(core: MultiHoopCore) {
  return (project: Project, frame: MultiHoopFrame): Project => ({ ...project, objects: core.frameToHoop(frame.objects, frame.cell), image: null });
}
