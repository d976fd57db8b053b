// The re-hooping export's layout: the window's multi-hoop settings (grid or
// free hoops, overlaps, keep whole) applied to the design being exported,
// each frame's objects moved into its own hoop.
import type { ViewStore } from '../editor/view-store';
import type { Core } from '../engine/core';
import type { Project } from '../model/project';
import { frameProject, multiHoopFrames } from '../preview/multi-hoop-frames';
import type { RehoopFrame, RehoopLayout, RehoopRefusal } from './rehoop-export';

export function multiHoopRehoopLayout(core: Core, view: ViewStore): RehoopLayout {
  const split = multiHoopFrames(core);
  const inHoop = frameProject(core);
  return {
    frames(project: Project): readonly RehoopFrame[] | RehoopRefusal {
      // Asking for a re-hooping sequence is asking for the split, even while the canvas shows none.
      const settings = { ...view.getState().multiHoop, enabled: true };
      const manual = settings.mode === 'manual';
      if (manual && (project.manualHoops ?? []).length === 0) return 'multihoop.noManual';
      const { frames, error } = split(project, settings);
      if (error) return error as RehoopRefusal;
      if (frames.length === 0) return core.multiHoopCells(project.objects, project.hoop, project.manualHoops ?? [], settings).length === 0 ? 'export.none' : 'multihoop.single';
      return frames.map((frame) => ({ objects: inHoop(project, frame).objects }));
    },
  };
}
