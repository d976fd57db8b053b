// The machine exports of a design tab, between the Export menu and the
// export runner: the name nudge, the plan of the design, the checks before
// writing (nothing to stitch, larger than the hoop, machine stops), and the
// files of one format or of all seven; and the design's shapes as an SVG or
// DXF drawing.
//
//   const exports = createDesignExport(target, parts);
//   await exports.run({ kind: 'format', format: 'jef' });
import type { DocumentWindow } from '../window/document-window';
import type { NameNudge } from '../documents/name-nudge';
import { MACHINE_FORMATS, type MachineFormat } from '../engine/operations/machine';
import { formatInteger, translate } from '../messages/i18n';
import type { DesignExportRequest, VectorKind } from '../window/action-context';
import type { StitchPlan } from '../model/plan';
import type { Hoop, Project } from '../model/project';
import { designChanged, errorText, isCalculationFailure } from './export-errors';
import { machineExportFile } from './export-files';
import { advanceExportPhase, withExportPhase } from './export-phase';
import { baseName, exportFileName, runMachineExport, saveExportFile, writtenName } from './export-runner';
import { exportIthPackage, hasVisibleIth } from './ith-export';
import { type ExportFormatChoice, jefNoticeAllows } from './jef-stops';
import { type RehoopLayout, type RehoopParts, exportRehoopSequence } from './rehoop-export';


const VECTOR_TYPES: Readonly<Record<VectorKind, string>> = { svg: 'image/svg+xml', dxf: 'application/dxf' };

export interface DesignExportParts extends RehoopParts {
  readonly nudge: NameNudge;
  /** The outside-hoop confirmation; true to export anyway. */
  confirmOversize(hoopName: string): Promise<boolean>;
}

/** Whether the stitch bounds leave the hoop by more than 0.01 mm on a side. */
export function exceedsHoop(stats: StitchPlan['stats'] | null, hoop: Hoop, tolerance = 0.01): boolean {
  if (!stats) return false;
  const w = hoop.widthMm / 2;
  const h = hoop.heightMm / 2;
  return stats.minX < -w - tolerance || stats.maxX > w + tolerance || stats.minY < -h - tolerance || stats.maxY > h + tolerance;
}

export function createDesignExport(target: DocumentWindow, parts: DesignExportParts) {
  const snapshot = () => {
    const { project, activeTabId } = target.editor.getState();
    return { project, tabId: activeTabId };
  };
  const unchanged = (before: { project: Project; tabId: string }) => {
    const now = snapshot();
    return now.project === before.project && now.tabId === before.tabId && target.stitchFiles.getState().activeId === null;
  };

  // The design's own file, beside which the export dialogs open.
  const activeFilePath = () => target.editor.getState().filePath;

  // An oversize export waits for its confirmation outside the export phase.
  let pendingOversize: { hoop: string; write: () => Promise<void> } | null = null;

  /** The action as the one export; its failure becomes the "export.error" toast. */
  async function runExportAction(action: () => Promise<void>): Promise<void> {
    try {
      await withExportPhase(parts.phase, action);
    } catch (failure) {
      target.notify('err', translate('export.error', { msg: errorText(failure) }));
    }
  }

  async function computeExportPlan(): Promise<StitchPlan> {
    const before = snapshot();
    const plans = parts.plans;
    if (!plans) {
      const plan = target.core.compileProjectPlan(before.project, { tieStitches: true }, parts.settings?.());
      if (!unchanged(before)) throw designChanged();
      return plan;
    }
    plans.markPlanFailure(before.tabId, false);
    // A compile on the page that fails here is thrown before any job exists, unmarked.
    const job = plans.planFor(before.project, before.tabId, parts.settings?.());
    try {
      const plan = await job.promise;
      if (!unchanged(before)) throw designChanged();
      return plan;
    } catch (failure) {
      if (isCalculationFailure(failure) && unchanged(before)) plans.markPlanFailure(before.tabId, true, failure);
      throw failure;
    } finally {
      job.release();
    }
  }

  function fileOf(format: MachineFormat, plan: StitchPlan, project: Project) {
    const name = exportFileName(project.designName, `.${format}`);
    return machineExportFile(target.core, name, format, plan, {
      label: project.designName,
      objects: project.objects,
      palette: project.palette,
    });
  }

  async function exportOneFormat(format: MachineFormat, plan: StitchPlan): Promise<void> {
    const before = snapshot();
    if (!(await jefNoticeAllows(parts, format, plan)) || !unchanged(before)) return;
    const file = fileOf(format, plan, before.project);
    const result = await runMachineExport([file], 'file', parts.phase, activeFilePath());
    if (!result) return;
    target.notify('ok', translate('export.success', { file: writtenName(result, file.name), n: formatInteger(plan.stats.stitchCount) }));
  }

  async function exportAllFormats(plan: StitchPlan): Promise<void> {
    const before = snapshot();
    if (!(await jefNoticeAllows(parts, 'all', plan)) || !unchanged(before)) return;
    const files = MACHINE_FORMATS.map((format) => fileOf(format, plan, before.project));
    const result = await runMachineExport(files, 'folder', parts.phase, activeFilePath());
    if (!result) return;
    target.notify('ok', translate('export.allSuccess', { name: before.project.designName, n: formatInteger(plan.stats.stitchCount) }));
  }

  async function exportMachine(choice: ExportFormatChoice): Promise<void> {
    const { project } = snapshot();
    if (hasVisibleIth(project)) return exportIthPackage(target, parts, choice);
    const plan = await computeExportPlan();
    if (plan.stitches.length === 0) return target.notify('err', translate('export.none'));
    const write = () => (choice === 'all' ? exportAllFormats(plan) : exportOneFormat(choice, plan));
    if (exceedsHoop(plan.stats, project.hoop)) {
      pendingOversize = { hoop: project.hoop.name, write };
      return;
    }
    if ((choice === 'vp3' || choice === 'all') && plan.stats.stops > 0) {
      target.notify('ok', translate('export.vp3Stops', { n: plan.stats.stops }));
    }
    await write();
  }

  async function exportVector(kind: VectorKind): Promise<void> {
    const { project } = snapshot();
    const name = exportFileName(project.designName, `.${kind}`);
    const text = kind === 'svg' ? target.core.exportSvg(project) : target.core.exportDxf(project);
    await advanceExportPhase(parts.phase, 'writing');
    const written = await saveExportFile(name, text, VECTOR_TYPES[kind], activeFilePath());
    if (written === null) return;
    target.notify('ok', translate('export.vectorDone', { file: baseName(written) }));
  }

  function actionOf(request: DesignExportRequest): () => Promise<void> {
    switch (request.kind) {
      case 'rehoop':
        return () => exportRehoopSequence(target, { ...parts, rehoopLayout: layout }, request.format);
      case 'vector':
        return () => exportVector(request.vector);
      case 'all':
        return () => exportMachine('all');
      case 'format':
        return () => exportMachine(request.format);
    }
  }

  let layout = parts.rehoopLayout;

  /** The multi-hoop layout the re-hooping items use while it is active; null when it is switched off. */
  function setRehoopLayout(next: RehoopLayout | null): void {
    layout = next ?? undefined;
  }

  async function run(request: DesignExportRequest): Promise<void> {
    if (parts.phase.getState().phase !== null) return;
    if (parts.nudge.applies()) await parts.nudge.ask();
    await runExportAction(actionOf(request));
    const pending = pendingOversize;
    pendingOversize = null;
    if (pending && (await parts.confirmOversize(pending.hoop))) await runExportAction(pending.write);
  }

  return { run, setRehoopLayout };
}

export type DesignExport = ReturnType<typeof createDesignExport>;
