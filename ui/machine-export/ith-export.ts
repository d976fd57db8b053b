// The in-the-hoop export: a design with in-the-hoop objects is compiled as a
// package of construction frames, and each frame is written in the chosen
// format, or in all of them, into a folder the user picks.
import type { DocumentWindow } from '../window/document-window';
import { MACHINE_FORMATS, type MachineFormat, type MachinePlan } from '../engine/operations/machine';
import { translate } from '../messages/i18n';
import type { StitchPlan } from '../model/plan';
import type { Project } from '../model/project';
import { designChanged, errorText, isCalculationFailure } from './export-errors';
import type { ExportPlans } from './export-plans';
import { machineExportFile } from './export-files';
import { type ExportFile, runMachineExport } from './export-runner';
import { type ExportFormatChoice, type JefStopQuestion, jefNoticeAllows } from './jef-stops';
import type { ExportPhaseStore } from '../window/export-phase';

export interface IthFrame {
  /** Counted from 1. */
  readonly index: number;
  /** The frame's root object; absent for the closing assembly frame. */
  readonly rootId?: string;
  readonly project: Project;
  readonly plan: StitchPlan & Pick<MachinePlan, 'requiresExplicitJumps'>;
  readonly objectIds: readonly string[];
}

export interface IthPackage {
  readonly frames: readonly IthFrame[];
}

export interface IthExportParts extends JefStopQuestion {
  /** The window's one running export. */
  readonly phase: ExportPhaseStore;
  /** The package of the design's construction frames, planned on the page; the plans' worker job when absent. */
  ithPackage?(project: Project): Promise<IthPackage>;
  /** Where the export's plans come from and where their failures are marked. */
  readonly plans?: ExportPlans;
}

export const hasVisibleIth = (project: Project) =>
  project.objects.some((object) => object.visible && object.params.mode === 'ith');

// Characters no file name of the desktop systems may hold, and C0 controls.
const RESERVED = /[<>:"/\\|?*\u0000-\u001f]/g;

function clean(text: string): string {
  const cut = text.replace(RESERVED, '_').replace(/[. ]+$/, '').slice(0, 70);
  return cut === '' ? 'ITH' : cut;
}

/** One stem per frame: design, "_ITH", the two-digit frame number, "_" and the root's name (or "Assembly"). */
export function ithFileStems(pkg: IthPackage, designName: string): string[] {
  return pkg.frames.map((frame) => {
    const root = frame.rootId === undefined ? undefined : frame.project.objects.find((object) => object.id === frame.rootId);
    const part = root ? root.name : 'Assembly';
    return `${clean(designName)}_ITH${String(frame.index).padStart(2, '0')}_${clean(part)}`;
  });
}

const unavailable = async (): Promise<IthPackage> => {
  throw new Error('ith.error.unavailable');
};

function packageJob(parts: IthExportParts, project: Project): { promise: Promise<IthPackage>; release(): void } {
  if (parts.ithPackage) return { promise: parts.ithPackage(project), release: () => {} };
  if (parts.plans) return parts.plans.ithPackage(project);
  return { promise: unavailable(), release: () => {} };
}

export async function exportIthPackage(target: DocumentWindow, parts: IthExportParts, choice: ExportFormatChoice): Promise<void> {
  const { project, activeTabId } = target.editor.getState();
  const changed = () => target.editor.getState().project !== project || target.editor.getState().activeTabId !== activeTabId;
  parts.plans?.markPlanFailure(activeTabId, false);
  try {
    const job = packageJob(parts, project);
    const pkg = await job.promise.finally(job.release);
    const stems = ithFileStems(pkg, project.designName);
    if (changed()) throw designChanged();
    if (pkg.frames.length === 0) return target.notify('err', translate('export.none'));
    const first = pkg.frames.find((frame) => frame.plan.stats.stops > 0) ?? pkg.frames[0]!;
    if (!(await jefNoticeAllows(parts, choice, first.plan)) || changed()) return;
    const drop = choice === 'all' && pkg.frames.some((frame) => frame.plan.requiresExplicitJumps === true);
    const formats: readonly MachineFormat[] =
      choice === 'all' ? MACHINE_FORMATS.filter((format) => !(drop && format === 'vp3')) : [choice];
    const files: ExportFile[] = [];
    for (const [k, frame] of pkg.frames.entries()) {
      const ids = new Set(frame.objectIds);
      const design = {
        label: stems[k]!,
        objects: frame.project.objects.filter((object) => ids.has(object.id)),
        palette: frame.project.palette,
      };
      for (const format of formats) files.push(machineExportFile(target.core, `${stems[k]}.${format}`, format, frame.plan, design));
    }
    const result = await runMachineExport(files, 'folder', parts.phase);
    if (result) target.notify('ok', translate(drop ? 'ith.export.doneNoVp3' : 'ith.export.done'));
  } catch (failure) {
    if (isCalculationFailure(failure) && !changed()) parts.plans?.markPlanFailure(activeTabId, true, failure);
    target.notify('err', translate('export.error', { msg: errorText(failure) }));
  }
}
