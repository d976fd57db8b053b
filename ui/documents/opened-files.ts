// Files the user opened from outside the program: named on the command line,
// or by starting the program again while it runs. The host queues their
// paths and says "open-files"; this takes the queue, reads each file and
// keeps it until the editor's open road takes it.
import { createStore } from 'zustand/vanilla';
import { onOpenedFiles, readOpenedFile } from '../host/host-bridge';

export type OpenedFile =
  | { readonly path: string; readonly bytes: Uint8Array }
  | { readonly path: string; readonly error: string };

interface OpenedFilesState {
  readonly pending: readonly OpenedFile[];
}

export const openedFilesStore = createStore<OpenedFilesState>(() => ({ pending: [] }));

/** The files read so far, in the order they were opened; the store is emptied. */
export function takeOpenedFiles(): OpenedFile[] {
  const { pending } = openedFilesStore.getState();
  openedFilesStore.setState({ pending: [] });
  return [...pending];
}

async function readAll(paths: readonly string[]): Promise<void> {
  for (const path of paths) {
    let file: OpenedFile;
    try {
      file = { path, bytes: await readOpenedFile(path) };
    } catch (error) {
      file = { path, error: error instanceof Error ? error.message : String(error) };
    }
    openedFilesStore.setState((state) => ({ pending: [...state.pending, file] }));
  }
}

let started: Promise<() => void> | undefined;

/** Starts listening once per page; later calls share the first subscription. */
export function startOpenedFiles(): Promise<() => void> {
  started ??= onOpenedFiles(readAll).catch(() => () => {});
  return started;
}
