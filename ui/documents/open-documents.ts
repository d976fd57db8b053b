// The open road for files the user opened from outside the program (the
// command line, a second launch): project files and stitch documents open
// in new tabs that know their file, so the next Save writes there.
//
//   for (const file of takeOpenedFiles(openedFiles)) await openOpenedFile(target, file);
import { translate } from '../messages/i18n';
import { MAX_OPEN_TABS } from '../editor/store/editor-state';
import { randomUuid } from '../host/page-helpers';
import type { DocumentWindow } from '../window/document-window';
import type { OpenedFile } from './opened-files';
import { baseName, extensionOf } from './file-names';
import { readProtectedDocument } from './protected-documents';
import { rememberRecent } from './recent-designs';

const PROJECT_EXTENSIONS = ['tsr', 'hemforge'];
const STITCH_EXTENSIONS = ['tsrstitch', 'hfstitch'];

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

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

/** Opens one file; every failure is a toast of its own. */
export async function openOpenedFile(target: DocumentWindow, file: OpenedFile): Promise<void> {
  const ext = extensionOf(file.path);
  const project = PROJECT_EXTENSIONS.includes(ext);
  if (!project && !STITCH_EXTENSIONS.includes(ext)) return;
  if (alreadyOpen(target, file.path)) return;
  if (target.editor.getState().tabLimitReached()) {
    target.notify('err', translate('tabs.limitReached', { n: MAX_OPEN_TABS }));
    return;
  }
  try {
    if ('error' in file) throw new Error(file.error);
    const text = await readProtectedDocument(file.bytes);
    if (project) {
      const opened = target.core.parseProject(text);
      target.stitchFiles.getState().setActive(null);
      target.editor.getState().openProjectInNewTab(opened, file.path);
      rememberRecent(target.storage, target.core, target.editor.getState().project);
    } else {
      target.stitchFiles.getState().openDoc(target.core.parseStitchDoc(text), randomUuid(), file.path);
    }
  } catch (error) {
    const key = project ? 'project.errOpen' : 'viewer.errOpen';
    target.notify('err', translate(key, { msg: messageOf(error) }));
  }
}
