// One export file of a compiled plan: the format's bytes from core's writers
// and, for EXP alone, its ".inf" thread list and ".bmp" picture.
import type { Sidecar } from '../host/document-refs';
import type { Core } from '../engine/core';
import type { MachinePlan } from '../engine/operations/machine';
import type { PaletteEntry } from '../model/palette';
import type { DesignObject } from '../model/project';
import { renderExportPreview } from './export-preview';
import type { ExportFile } from './export-runner';

/** The side files of a format: none but for EXP. */
export function exportSidecars(
  core: Core,
  format: string,
  plan: MachinePlan,
  objects: readonly DesignObject[],
  palette: readonly PaletteEntry[],
): Sidecar[] {
  if (format !== 'exp') return [];
  const sidecars: Sidecar[] = [{ ext: 'inf', data: core.writeInfSidecar(plan) }];
  const picture = renderExportPreview(objects, palette);
  if (picture) sidecars.push({ ext: 'bmp', data: core.writeBmpPreview(picture.rgba, picture.width, picture.height) });
  return sidecars;
}

export interface DesignContent {
  readonly label: string;
  readonly objects: readonly DesignObject[];
  readonly palette: readonly PaletteEntry[];
}

/** The file `name` of one format; only DST and PES carry the label. */
export function machineExportFile(core: Core, name: string, format: string, plan: MachinePlan, design: DesignContent): ExportFile {
  return {
    name,
    data: core.machineFileBytes(format, plan, design.label),
    sidecars: exportSidecars(core, format, plan, design.objects, design.palette),
  };
}
