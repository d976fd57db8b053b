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

export function createOpenedFilesStore() {
  return createStore<OpenedFilesState>(() => ({ pending: [] }));
}

export type OpenedFilesStore = ReturnType<typeof createOpenedFilesStore>;

/**
 * The files read so far, in the order they were opened; the store is emptied.
 * An empty store is left as it is: a listener of the store that takes its
 * files would otherwise be told of its own emptying, and again, without end.
 */
export function takeOpenedFiles(store: OpenedFilesStore): OpenedFile[] {
  const { pending } = store.getState();
  if (pending.length === 0) return [];
  store.setState({ pending: [] });
  return [...pending];
}

async function readAll(store: OpenedFilesStore, paths: readonly string[]): Promise<void> {
  for (const path of paths) {
    let file: OpenedFile;
    try {
      file = { path, bytes: await readOpenedFile(path) };
    } catch (error) {
      file = { path, error: error instanceof Error ? error.message : String(error) };
    }
    store.setState((state) => ({ pending: [...state.pending, file] }));
  }
}

let started: Promise<() => void> | undefined;

/** Starts listening once per page into the given store; later calls share the first subscription. */
export function startOpenedFiles(store: OpenedFilesStore): Promise<() => void> {
  started ??= onOpenedFiles((paths) => readAll(store, paths)).catch(() => () => {});
  return started;
}
