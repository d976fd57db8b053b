// The interface end of the export road: machine files go to the host's
// desktop_machine_export, any other single file to export_file, and export
// file names carry a time stamp and the design's name made safe.
//
//   const result = await runMachineExport([{ name, data, sidecars }], 'file', phase);  // save dialog
//   if (result) notify('ok', …result.count…);
import { safeFileName } from '../documents/file-names';
import type { NamedFile, Sidecar } from '../host/document-refs';
import { byteArray, sidecarArgs } from '../host/document-refs';
import { exportFileNative, invokeHost } from '../host/host-bridge';
import { isNativeHost } from '../host/platform';
import { translateDynamic } from '../messages/i18n';
import { advanceExportPhase } from './export-phase';
import type { ExportPhaseStore } from '../window/export-phase';

export { safeFileName };

export interface ExportFile {
  readonly name: string;
  readonly data: Uint8Array;
  readonly sidecars?: readonly Sidecar[];
}

export interface ExportResult {
  readonly count: number;
  /** Where the design files landed, in the order given; absent when the host did not say. */
  readonly paths?: readonly string[];
}

export type ExportDestination = 'file' | 'folder';

const pad = (n: number) => String(n).padStart(2, '0');

/** YYYYMMDD-HHMM in local time. */
export function exportStamp(date: Date = new Date()): string {
  const day = `${date.getFullYear()}${pad(date.getMonth() + 1)}${pad(date.getDate())}`;
  return `${day}-${pad(date.getHours())}${pad(date.getMinutes())}`;
}

/** The stamp, "_", the safe stem and `ext` (with its dot). */
export function exportFileName(designName: string, ext: string, date: Date = new Date()): string {
  return `${exportStamp(date)}_${safeFileName(designName)}${ext}`;
}

// The host's "publication." codes are shown as their catalogue texts; every
// other failure reaches the caller as it came.
function hostFailure(failure: unknown): unknown {
  if (typeof failure === 'string' && failure.startsWith('publication.')) {
    return new Error(translateDynamic(failure));
  }
  return failure;
}

type MachineExportAnswer = number | { count: number; paths?: string[] } | null;

/** The last part of a path, whichever separator it uses. */
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

/**
 * Machine files with their side files: one through the save dialog, or
 * several into a folder. The window's running export, when given, moves on
 * to "writing" first; `near` is the active document's file, beside which
 * the dialog opens.
 */
export async function runMachineExport(
  files: readonly (ExportFile | NamedFile)[],
  destination: ExportDestination = 'file',
  phase?: ExportPhaseStore,
  near?: string | null,
): Promise<ExportResult | null> {
  if (phase) await advanceExportPhase(phase, 'writing');
  const args = {
    folder: destination === 'folder',
    files: files.map((file) => ({ name: file.name, data: byteArray(file.data), sidecars: sidecarArgs(file.sidecars) })),
    // The user may type another name than the one suggested; the host says what it wrote.
    reportPaths: true,
    ...(near ? { near } : {}),
  };
  try {
    const answer = await invokeHost<MachineExportAnswer>('desktop_machine_export', args);
    if (answer === null) return null;
    return typeof answer === 'number' ? { count: answer } : { count: answer.count, paths: answer.paths ?? [] };
  } catch (failure) {
    throw hostFailure(failure);
  }
}

/** The name of the first design file written, or `suggested` when the host did not say. */
export function writtenName(result: ExportResult, suggested: string): string {
  const first = result.paths?.[0];
  return first ? baseName(first) : suggested;
}

/** One file that is not a machine file; the chosen path, or null when cancelled. */
export async function saveExportFile(
  name: string,
  data: Uint8Array | string,
  _mime = 'application/octet-stream',
  near?: string | null,
): Promise<string | null> {
  if (!isNativeHost()) return null;
  try {
    return await exportFileNative(name, data, [], near);
  } catch (failure) {
    throw hostFailure(failure);
  }
}

/** Whether a file was saved. */
export async function saveExportFileOk(name: string, data: Uint8Array | string, mime?: string, near?: string | null): Promise<boolean> {
  return (await saveExportFile(name, data, mime, near)) !== null;
}
