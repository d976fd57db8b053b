// The in-the-hoop export's package of construction frames, planned by core
// on the page: each prepared part in a frame of its own, then the assembly,
// every frame compiled with tie stitches and centred in the hoop.
import type { Core } from '../engine/core';
import type { SettingsSnapshot } from '../model/plan';
import type { Project } from '../model/project';
import type { IthPackage } from './ith-export';

export function pageIthPackage(core: Pick<Core, 'planIthPackage'>, snapshot: () => SettingsSnapshot) {
  return async (project: Project): Promise<IthPackage> => {
    const planned = core.planIthPackage(project, snapshot());
    return {
      frames: planned.frames.map((frame) => ({
        index: frame.index,
        ...(frame.rootId === undefined ? {} : { rootId: frame.rootId }),
        project: frame.project,
        plan: frame.plan,
        objectIds: frame.objectIds,
      })),
    };
  };
}
