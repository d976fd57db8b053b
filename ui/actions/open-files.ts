// The ways a file comes into the editor by the user's choice: by path from
// the host's picker or the window event "tsr:open-paths", or as a file the
// page's own picker gave. Each file is opened on its own; one that fails
// says so and the next is still tried. Files named at launch take the
// documents' own road once the session is back.
import { baseName, extensionOf } from '../documents/file-names';
import { openFileInTab } from '../documents/open-documents';
import type { ActionContext } from '../window/action-context';
import { notAvailable } from './not-available';
import { readOpenedFile } from '../host/host-bridge';
import { translate } from '../messages/i18n';

/** The window event whose detail is an array of paths to open. */
export const OPEN_PATHS_EVENT = 'tsr:open-paths';

// Drawings wait for their reader in this build.
const VECTOR_EXTENSIONS = new Set(['svg', 'dxf']);
const IMAGE_TYPES: Readonly<Record<string, string>> = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg' };

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * Opens the bytes of a file by its name: pictures in the image import;
 * projects, stitch documents and machine files in a tab bound to `path`.
 */
export async function openFileBytes(context: ActionContext, name: string, bytes: Uint8Array, path: string): Promise<void> {
  const extension = extensionOf(name);
  const type = IMAGE_TYPES[extension];
  if (type) {
    const file = new File([new Uint8Array(bytes)], baseName(name), { type });
    return context.openDialog({ kind: 'image', file, target: context.stitchFiles.getState().activeId === null ? 'project' : 'stitch' });
  }
  if (VECTOR_EXTENSIONS.has(extension)) return notAvailable(context);
  await openFileInTab(context, { name, path, bytes });
}

async function openPath(context: ActionContext, path: string): Promise<void> {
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

/** Listens for "tsr:open-paths" while the editor stands; batches open one after another. */
export function startOpenRoads(context: ActionContext, target: Window = window): () => void {
  let chain = Promise.resolve();
  const onPaths = (event: Event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (!Array.isArray(detail)) return;
    const paths = detail.filter((p): p is string => typeof p === 'string');
    const work = () => openPaths(context, paths);
    chain = chain.then(work, work);
  };
  target.addEventListener(OPEN_PATHS_EVENT, onPaths);
  return () => target.removeEventListener(OPEN_PATHS_EVENT, onPaths);
}
