// The ways a file comes into the editor: by path from the host (its
// picker, files named at launch, the window event "tsr:open-paths") or as
// a file the page's own picker gave. Each file is opened on its own; one
// that fails says so and the next is still tried.
import { readProtectedDocument } from '../documents/protected-documents';
import { openedFilesStore, takeOpenedFiles } from '../documents/opened-files';
import type { ActionContext } from '../editor/actions/action';
import { notAvailable } from '../editor/actions/not-available';
import { hasTabRoom } from '../editor/actions/tab-room';
import { readOpenedFile } from '../host/host-bridge';
import { translate } from '../messages/i18n';
import { baseName, extensionOf, stemOf } from './file-names';

/** The window event whose detail is an array of paths to open. */
export const OPEN_PATHS_EVENT = 'tsr:open-paths';

const DESIGN_EXTENSIONS = new Set(['tsr', 'hemforge']);
const IMAGE_EXTENSIONS = new Set(['png', 'jpg', 'jpeg']);
const IMAGE_TYPES: Readonly<Record<string, string>> = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg' };

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Opens the bytes of a file by its name: designs in a tab, pictures in the image import. */
export async function openFileBytes(context: ActionContext, name: string, bytes: Uint8Array, path: string | null): Promise<void> {
  const extension = extensionOf(name);
  if (IMAGE_EXTENSIONS.has(extension)) {
    const file = new File([new Uint8Array(bytes)], baseName(name), { type: IMAGE_TYPES[extension] });
    const target = context.stitchFiles.getState().activeId === null ? 'project' : 'stitch';
    return context.openDialog({ kind: 'image', file, target });
  }
  if (!DESIGN_EXTENSIONS.has(extension)) return notAvailable(context);
  if (!hasTabRoom(context)) return;
  try {
    const project = context.core.parseProject(await readProtectedDocument(bytes), stemOf(name));
    context.editor.getState().openProjectInNewTab(project, path);
    context.stitchFiles.getState().setActive(null);
    context.notify('ok', translate('project.opened', { name: project.designName }));
  } catch (error) {
    context.notify('err', translate('project.errOpen', { msg: messageOf(error) }));
  }
}

async function openPath(context: ActionContext, path: string): Promise<void> {
  const editor = context.editor.getState();
  const tabId = editor.tabIdForPath(path);
  if (tabId !== null) {
    context.stitchFiles.getState().setActive(null);
    editor.switchTab(tabId);
    context.notify('ok', translate('project.alreadyOpen', { name: context.editor.getState().project.designName }));
    return;
  }
  context.view.getState().setWorkBusy('load');
  try {
    await openFileBytes(context, path, await readOpenedFile(path), path);
  } catch (error) {
    context.notify('err', translate('project.errOpen', { msg: messageOf(error) }));
  } finally {
    context.view.getState().setWorkBusy(null);
  }
}

/** Opens the paths one after another. */
export async function openPaths(context: ActionContext, paths: readonly string[]): Promise<void> {
  for (const path of paths) await openPath(context, path);
}

/**
 * Listens for paths while the editor stands: the window event and the
 * files the host handed over at launch or from a second launch. Batches
 * are opened one after another. Answers the function that stops listening.
 */
export function startOpenRoads(context: ActionContext, target: Window = window): () => void {
  let chain = Promise.resolve();
  const queue = (work: () => Promise<void>) => {
    chain = chain.then(work, work);
  };
  const onPaths = (event: Event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (!Array.isArray(detail)) return;
    const paths = detail.filter((p): p is string => typeof p === 'string');
    queue(() => openPaths(context, paths));
  };
  const takeLaunched = () => {
    // Taking empties the store, which calls this again.
    if (openedFilesStore.getState().pending.length === 0) return;
    const files = takeOpenedFiles();
    queue(async () => {
      for (const file of files) {
        if ('error' in file) context.notify('err', translate('project.errOpen', { msg: file.error }));
        else await openFileBytes(context, file.path, file.bytes, file.path);
      }
    });
  };
  target.addEventListener(OPEN_PATHS_EVENT, onPaths);
  const stopLaunched = openedFilesStore.subscribe(takeLaunched);
  takeLaunched();
  return () => {
    target.removeEventListener(OPEN_PATHS_EVENT, onPaths);
    stopLaunched();
  };
}
