// The in-the-hoop export's package of construction frames, planned by core
// on the page: each prepared part in a frame of its own, then the assembly,
// every frame compiled with tie stitches and centred in the hoop. The window
// plans it in the stitch worker instead (`exportPlans`); this road serves
// tests and pages without workers.
import type { Core } from '../engine/core';
import type { SettingsSnapshot } from '../model/plan';
import type { Project } from '../model/project';
import type { IthPackage } from './ith-export';
import { ithPackageOf } from './export-plans';

export function pageIthPackage(core: Pick<Core, 'planIthPackage'>, snapshot: () => SettingsSnapshot) {
  return async (project: Project): Promise<IthPackage> => ithPackageOf(core.planIthPackage(project, snapshot()));
}
