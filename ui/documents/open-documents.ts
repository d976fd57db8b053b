// The one open road for a file's bytes, whichever way the file came: the
// File menu, the command line, a second launch, the window event, or a drop.
// Project files open in design tabs, stitch documents and machine files in
// stitch-file tabs; a tab opened from a path knows its file, so the next
// Save writes there. An EXP or DST takes its thread colours from the ".inf"
// dropped with it or lying beside it.
//
//   for (const file of takeOpenedFiles(openedFiles)) await openOpenedFile(target, file);
//   await openFileInTab(target, { name: 'rose.dst', path: null, bytes, inf });
import { translate } from '../messages/i18n';
import { MAX_OPEN_TABS } from '../editor/store/editor-state';
import { readSiblingInfNative } from '../host/host-bridge';
import type { StitchFileFormat } from '../engine/operations/machine';
import { openStitchFileTab, stitchFileRoad } from '../machine-export/stitch-file-dispatch';
import type { DocumentWindow } from '../window/document-window';
import type { OpenedFile } from './opened-files';
import { baseName, extensionOf } from './file-names';
import { readProtectedDocument } from './protected-documents';
import { rememberRecent } from './recent-designs';

const PROJECT_EXTENSIONS = ['tsr', 'hemforge'];
const STITCH_EXTENSIONS = ['tsrstitch', 'hfstitch'];
// Machine formats this program writes but cannot read: their reader's refusal names them.
const WRITTEN_ONLY = ['vp3', 'xxx'];

/** A file to open: its name says its kind; `path` is the file it was read from, when there is one. */
export type FileToOpen = {
  readonly name: string;
  readonly path: string | null;
  /** The thread list that came with it (a drop); a file opened by path looks beside itself. */
  readonly inf?: Uint8Array | null;
} & ({ readonly bytes: Uint8Array } | { readonly error: string });

/** The ".inf" beside an opened design, or null; only EXP and DST keep their colours there. */
export type SiblingInfReader = (path: string, format: StitchFileFormat) => Promise<Uint8Array | null>;

export const readSiblingInf: SiblingInfReader = (path, format) =>
  format === 'exp' || format === 'dst' ? readSiblingInfNative(path) : Promise.resolve(null);

type Kind = 'project' | 'stitch';

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

function kindOf(target: DocumentWindow, name: string): Kind | null {
  const ext = extensionOf(name);
  if (PROJECT_EXTENSIONS.includes(ext)) return 'project';
  if (STITCH_EXTENSIONS.includes(ext) || WRITTEN_ONLY.includes(ext)) return 'stitch';
  if (target.core.stitchFormatFromName(name) !== null) return 'stitch';
  return null;
}

/** Whether the road opens files of this name (projects, stitch documents, machine files). */
export function opensInTab(target: DocumentWindow, name: string): boolean {
  return kindOf(target, name) !== null;
}

function alreadyOpen(target: DocumentWindow, path: string): boolean {
  const editor = target.editor.getState();
  const designTab = editor.tabIdForPath(path);
  const files = target.stitchFiles.getState();
  const stitchTab = files.tabs.find((id) => files.docs[id]?.filePath === path);
  if (designTab === null && stitchTab === undefined) return false;
  if (designTab !== null) {
    files.setActive(null);
    editor.switchTab(designTab);
  } else files.setActive(stitchTab!);
  target.notify('ok', translate('project.alreadyOpen', { name: baseName(path) }));
  return true;
}

async function companionOf(target: DocumentWindow, file: FileToOpen, readInf: SiblingInfReader): Promise<Uint8Array | null> {
  if (file.inf) return file.inf;
  const format = target.core.stitchFormatFromName(file.name);
  return file.path !== null && format !== null ? readInf(file.path, format) : null;
}

async function openInTab(target: DocumentWindow, kind: Kind, file: FileToOpen & { bytes: Uint8Array }, readInf: SiblingInfReader) {
  const name = baseName(file.name);
  const path = file.path ?? undefined;
  if (kind === 'project') {
    const opened = target.core.parseProject(await readProtectedDocument(file.bytes));
    target.stitchFiles.getState().setActive(null);
    target.editor.getState().openProjectInNewTab(opened, file.path);
    rememberRecent(target.storage, target.core, target.editor.getState().project);
    return;
  }
  const road = stitchFileRoad(target.core, target.stitchFiles);
  await openStitchFileTab(road, { name, bytes: file.bytes }, await companionOf(target, file, readInf), path);
}

/**
 * Opens one file in a new tab, or shows its tab when its path is open
 * already; every failure is a toast of its own. A name of another kind is
 * refused with "drop.unsupported".
 */
export async function openFileInTab(target: DocumentWindow, file: FileToOpen, readInf: SiblingInfReader = readSiblingInf): Promise<void> {
  const kind = kindOf(target, file.name);
  if (kind === null) {
    target.notify('err', translate('drop.unsupported', { name: baseName(file.name) }));
    return;
  }
  if (file.path !== null && alreadyOpen(target, file.path)) return;
  if (target.editor.getState().tabLimitReached()) {
    target.notify('err', translate('tabs.limitReached', { n: MAX_OPEN_TABS }));
    return;
  }
  try {
    if ('error' in file) throw new Error(file.error);
    await openInTab(target, kind, file, readInf);
  } catch (error) {
    const key = kind === 'project' ? 'project.errOpen' : 'viewer.errOpen';
    target.notify('err', translate(key, { msg: messageOf(error) }));
  }
}

/** A file the user opened from outside the program (command line, second launch), by its path. */
export function openOpenedFile(target: DocumentWindow, file: OpenedFile, readInf: SiblingInfReader = readSiblingInf): Promise<void> {
  return openFileInTab(target, { ...file, name: file.path }, readInf);
}
