// Saving the front design into its protected project file.
import { ProtectedDocumentError, projectSaveKey, saveThroughHost } from '../documents/protected-documents';
import { isDocumentReference } from '../documents/document-refs';
import type { ActionContext } from '../editor/actions/action';
import { notAvailable } from '../editor/actions/not-available';
import { translate } from '../messages/i18n';
import { safeFileStem, stemOf } from './file-names';

/** How a save picks its target. */
export enum SaveTarget {
  /** The tab's known file; the host asks only when there is none. */
  KnownFile,
  /** Always the host's save dialog. */
  AskForFile,
}

const NOT_AVAILABLE = 'not available in this build';

export async function saveDesign(context: ActionContext, target: SaveTarget): Promise<void> {
  if (context.stitchFiles.getState().activeId !== null) return notAvailable(context);
  const { project: started, activeTabId: tabId, filePath } = context.editor.getState();
  if (tabId === '') return;
  const offered = `${safeFileStem(started.designName)}.tsr`;
  try {
    const json = context.core.serializeProject(started);
    const askForFile = target === SaveTarget.AskForFile;
    const path = await saveThroughHost('project', json, null, offered, askForFile ? null : filePath, projectSaveKey(tabId), askForFile);
    if (path === null) return;
    const stem = stemOf(path);
    const renamed = stem !== '' && !isDocumentReference(path) && stem !== started.designName;
    const saved = renamed ? { ...started, designName: stem } : started;
    context.editor.getState().completeSave(tabId, started, saved, path);
    context.notify('ok', translate('project.saved', { file: offered }));
  } catch (error) {
    if (error instanceof ProtectedDocumentError && error.code === NOT_AVAILABLE) return notAvailable(context);
    context.notify('err', translate('export.error', { msg: error instanceof Error ? error.message : String(error) }));
  }
}
