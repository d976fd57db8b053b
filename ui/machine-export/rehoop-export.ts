// The re-hooping sequence: a design larger than the hoop, split over
// several hoopings by the multi-hoop layout, written as one file per hoop
// into a folder. Every hoop after the first stops after its registration
// marks, so that the fabric can be laid on the marks of the hoop before.
//
// The layout itself (the grid or the manual hoops, the split, and moving
// each frame's objects into its hoop) is the canvas's; this road takes its
// frames through `RehoopLayout`.
import type { DocumentWindow } from '../window/document-window';
import { safeFileName } from '../documents/file-names';
import type { MachineFormat } from '../engine/operations/machine';
import { type MessageKey, translate } from '../messages/i18n';
import type { CompileOptions, SettingsSnapshot, StitchPlan } from '../model/plan';
import type { DesignObject, Project } from '../model/project';
import { designChanged } from './export-errors';
import { machineExportFile } from './export-files';
import { advanceExportPhase } from './export-phase';
import { type ExportFile, exportStamp, runMachineExport } from './export-runner';
import { type IthExportParts, exportIthPackage, hasVisibleIth } from './ith-export';
import { jefNoticeAllows, planHasStop } from './jef-stops';

/** One hoop of the split: its objects already moved into the hoop's own frame (the hoop's centre is the origin). */
export interface RehoopFrame {
  readonly objects: readonly DesignObject[];
}

/** Why a design gives no sequence: no manual hoop placed, one hoop is enough, nothing to bound, or a letter no hoop holds. */
export type RehoopRefusal = 'multihoop.noManual' | 'multihoop.single' | 'export.none' | 'fonts.hoopWhole';

export interface RehoopLayout {
  /** The frames in the order of the split, counted from 1 in the file names. */
  frames(project: Project): readonly RehoopFrame[] | RehoopRefusal;
}

export interface RehoopParts extends IthExportParts {
  /** The active multi-hoop layout; absent while none is set up. */
  readonly rehoopLayout?: RehoopLayout;
  /** The machine settings the written stitches follow (trim distance, tie stitches, …); core's factory values when absent. */
  settings?(): SettingsSnapshot;
}

/** The design of one hoop: its objects, no picture and no bundled patches. */
function frameProject(project: Project, frame: RehoopFrame): Project {
  const { bundlePatches: _bundled, ...rest } = project;
  return { ...rest, objects: frame.objects, image: null };
}

// A heavy frame, or one with redwork, compiles in the stitch worker so that the page stays free.
async function framePlan(
  target: DocumentWindow,
  parts: RehoopParts,
  project: Project,
  options: CompileOptions,
  tabId: string,
  index: number,
): Promise<StitchPlan> {
  if (!parts.plans) return target.core.compileProjectPlan(project, options, parts.settings?.());
  const job = parts.plans.framePlan(project, options, tabId, index, parts.settings?.());
  try {
    return await job.promise;
  } finally {
    job.release();
  }
}

export async function exportRehoopSequence(target: DocumentWindow, parts: RehoopParts, format: MachineFormat): Promise<void> {
  const { project, activeTabId } = target.editor.getState();
  const ith = hasVisibleIth(project);
  if (project.positionCompensation?.enabled && !ith) {
    return target.notify('err', translate('position.error.multihoop'));
  }
  if (ith) return exportIthPackage(target, parts, format);
  const frames = parts.rehoopLayout?.frames(project) ?? 'export.none';
  if (typeof frames === 'string') return target.notify('err', translate(frames as MessageKey));

  const stem = safeFileName(project.designName);
  const stamp = exportStamp();
  const files: ExportFile[] = [];
  let stopPlan: StitchPlan | null = null;
  for (const [index, frame] of frames.entries()) {
    await advanceExportPhase(parts.phase, 'preparing');
    const k = index + 1;
    const options = { stopAfterRegistration: k > 1, tieStitches: true, multiHoop: true };
    const plan = await framePlan(target, parts, frameProject(project, frame), options, activeTabId, index);
    const now = target.editor.getState();
    if (now.project !== project || now.activeTabId !== activeTabId || target.stitchFiles.getState().activeId !== null) {
      throw designChanged();
    }
    // A hoop without stitches gets no file, and its number is not reused.
    if (plan.stitches.length === 0) continue;
    if (!stopPlan && planHasStop(plan)) stopPlan = plan;
    const design = { label: stem, objects: frame.objects, palette: project.palette };
    files.push(machineExportFile(target.core, `${stamp}_${stem}_Rahmen${k}.${format}`, format, plan, design));
  }
  if (files.length === 0) return target.notify('err', translate('export.none'));
  if (stopPlan && !(await jefNoticeAllows(parts, format, stopPlan))) return;
  if (target.editor.getState().project !== project) return;
  const result = await runMachineExport(files, 'folder', parts.phase);
  if (result) target.notify('ok', translate('multihoop.done', { n: String(result.count) }));
}
