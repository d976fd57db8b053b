// The editor's entry points for stitch-file tabs: a dropped or chosen
// machine file or stitch document opens in a tab of its own, the front
// stitch document is saved through the protected save road, and it is
// exported to one or all machine formats. Reading and writing the formats
// is core's; these only dispatch. Callers check the limit of open tabs.
//
//   const road = stitchFileRoad(core, stitchFiles, stopNotice, exportPhase);
//   await openStitchFileTab(road, { name: 'rose.dst', bytes });
//   await exportStitchDocument(road, 'pes');
import type { Core } from '../engine/core';
import type { StitchDoc } from '../engine/operations/files';
import { MACHINE_FORMATS, type MachineFormat } from '../engine/operations/machine';
import { type NamedFile, type Sidecar, isDocumentReference } from '../host/document-refs';
import { readProtectedDocument, saveThroughHost, stitchSaveKey } from '../documents/protected-documents';
import { type JefStopNotice, createJefStopNotice } from './jef-stop-notice';
import { type ExportDestination, type ExportResult, runMachineExport } from './export-runner';
import type { StitchFileStore } from '../stitch-files/stitch-file-store';
import type { ExportPhaseStore } from '../window/export-phase';
import type { StitchPlan } from '../model/plan';

export const STITCH_DOCUMENT_EXTENSION = '.tsrstitch';
// The stem of a document whose name leaves none.
const FALLBACK_STEM = 'stickdatei';
// The picture beside an EXP file.
const EXP_PICTURE_SIDE = 100;

/** What the dispatch works through; tests give their own roads. */
export interface StitchFileRoad {
  readonly core: Core;
  readonly stitchFiles: StitchFileStore;
  readonly readDocument: (bytes: Uint8Array) => Promise<string>;
  readonly save: typeof saveThroughHost;
  /** `near` is the document's own file, beside which the dialog opens. */
  readonly exportFiles: (files: readonly NamedFile[], destination: ExportDestination, near?: string | null) => Promise<ExportResult | null>;
  readonly stopNotice: Pick<JefStopNotice, 'getState'>;
  readonly machineSpeedSpm: () => number;
}

/** A road that never exports (the drop road) may go without the window's notice and export phase. */
export function stitchFileRoad(
  core: Core,
  stitchFiles: StitchFileStore,
  stopNotice: Pick<JefStopNotice, 'getState'> = createJefStopNotice(),
  exportPhase?: ExportPhaseStore,
): StitchFileRoad {
  return {
    core,
    stitchFiles,
    readDocument: readProtectedDocument,
    save: saveThroughHost,
    exportFiles: (files, destination, near) => runMachineExport(files, destination, exportPhase, near),
    stopNotice,
    machineSpeedSpm: () => 600,
  };
}

export interface OpenedFile {
  readonly name: string;
  readonly bytes: Uint8Array;
}

/** A PNG data URL of the document for the saved file's preview. */
export type DocumentPreview = (doc: StitchDoc) => string | null;
/** RGBA pixels, rows from the top, of the plan in a square of the given side. */
export type PlanPicture = (plan: StitchPlan, side: number) => Uint8Array | null;

/**
 * A stitch document (sealed or plain) opens as it is, its palette completed
 * with its blocks' colours; a machine file is read into a plan and opens cut
 * into colour blocks. Rejects with "Unsupported stitch file: " and the name
 * for any other file, and with the readers' messages. `filePath` is the
 * file it was read from, where its next Save goes.
 */
export async function openStitchFileTab(road: StitchFileRoad, file: OpenedFile, inf?: Uint8Array | null, filePath?: string): Promise<void> {
  const { core, stitchFiles } = road;
  if (core.isStitchDocFileName(file.name)) {
    const doc = core.parseStitchDoc(await road.readDocument(file.bytes));
    const palette = core.mergePalette(doc.palette, doc.blocks.map((b) => b.color));
    stitchFiles.getState().openDoc({ ...doc, palette }, undefined, filePath);
    return;
  }
  const format = core.stitchFormatFromName(file.name);
  if (!format) throw new Error(`Unsupported stitch file: ${file.name}`);
  const plan = core.openStitchFile(file.name, file.bytes, inf ?? null, road.machineSpeedSpm());
  stitchFiles.getState().openPlan(file.name, format, core.planToBlocks(plan), filePath);
}

function stemOf(core: Core, name: string): string {
  return core.fileBaseName(name) || FALLBACK_STEM;
}

/**
 * Saves the front stitch document (with `newName` when given): true when
 * saved, null when the user cancelled, false when nothing could be saved (a
 * background conversion runs, or no stitch-file tab is in front). The saved
 * file's name becomes the document's name, as one undo step.
 */
export async function saveStitchDocument(
  road: StitchFileRoad,
  preview?: DocumentPreview,
  saveAs = false,
  newName?: string,
): Promise<boolean | null> {
  const { core, stitchFiles } = road;
  const tab = stitchFiles.getState().active();
  if (stitchFiles.getState().liveWorkBusy || !tab) return false;
  const started = tab.doc;
  const doc = newName === undefined ? started : { ...started, name: newName };
  const path = await road.save(
    'stitch',
    core.serializeStitchDoc(doc),
    preview?.(doc) ?? null,
    stemOf(core, doc.name) + STITCH_DOCUMENT_EXTENSION,
    tab.filePath ?? null,
    stitchSaveKey(tab.id),
    saveAs,
  );
  if (path === null) return null;
  // A document reference of the tablet builds names no file to take a name from.
  const name = isDocumentReference(path) ? doc.name : core.fileBaseName(path);
  stitchFiles.getState().completeSave(tab.id, started, name === doc.name ? doc : { ...doc, name }, path);
  return true;
}

interface Exporting {
  readonly tabId: string;
  readonly doc: StitchDoc;
  readonly plan: StitchPlan;
  readonly stem: string;
}

// The front document's plan once the stop notice let it go, or null.
async function exportable(road: StitchFileRoad, format: string): Promise<Exporting | null> {
  const { core, stitchFiles } = road;
  const tab = stitchFiles.getState().active();
  if (stitchFiles.getState().liveWorkBusy || !tab) return null;
  const plan = core.blocksToPlan(tab.doc.blocks, road.machineSpeedSpm());
  if (!plan.stitches.some((c) => c.cmd === 'stitch')) return null;
  if (!(await road.stopNotice.getState().request(format, plan))) return null;
  // The user may have switched tabs or edited while the notice was open.
  if (stitchFiles.getState().active()?.doc !== tab.doc) return null;
  return { tabId: tab.id, doc: tab.doc, plan, stem: stemOf(core, tab.doc.name) };
}

function machineFile(road: StitchFileRoad, format: MachineFormat, job: Exporting, picture?: PlanPicture): NamedFile {
  const { core } = road;
  const data = core.machineFileBytes(format, job.plan, job.stem);
  if (format !== 'exp') return { name: `${job.stem}.${format}`, data };
  const sidecars: Sidecar[] = [{ ext: 'inf', data: core.writeInfSidecar(job.plan) }];
  const pixels = picture?.(job.plan, EXP_PICTURE_SIDE);
  if (pixels) sidecars.push({ ext: 'bmp', data: core.writeBmpPreview(pixels, EXP_PICTURE_SIDE, EXP_PICTURE_SIDE) });
  return { name: `${job.stem}.exp`, data, sidecars };
}

/** The front document as one machine file to the export road; null when nothing was exported. */
export async function exportStitchDocument(
  road: StitchFileRoad,
  format: MachineFormat,
  picture?: PlanPicture,
): Promise<ExportResult | null> {
  const job = await exportable(road, format);
  if (!job) return null;
  return road.exportFiles([machineFile(road, format, job, picture)], 'file', frontFilePath(road));
}

const frontFilePath = (road: StitchFileRoad) => road.stitchFiles.getState().active()?.filePath ?? null;

// EXP first, as the export lists name the formats.
const ALL_FORMATS: readonly MachineFormat[] = ['exp', ...MACHINE_FORMATS.filter((f) => f !== 'exp')];

/** The front document in every machine format, into a folder the user picks. */
export async function exportStitchDocumentAll(road: StitchFileRoad, picture?: PlanPicture): Promise<ExportResult | null> {
  const job = await exportable(road, 'all');
  if (!job) return null;
  return road.exportFiles(
    ALL_FORMATS.map((format) => machineFile(road, format, job, picture)),
    'folder',
    frontFilePath(road),
  );
}
