// The editor's stores of the main window over the page's core, made once.
import { editorEnv } from '../editor/store/editor-env';
import { createEditorStore } from '../editor/store/editor-store';
import { pageViewStore } from '../editor/view-store';
import { loadCore } from '../engine/core';
import { stitchFileStore } from '../machine-export/stitch-file-store';
import { shellContext } from '../shell/WindowShell';
import type { ShellContext } from '../shell/shell-context';
import { createShellStore } from '../shell/shell-store';

let started: Promise<ShellContext> | undefined;

export function startEditor(): Promise<ShellContext> {
  started ??= loadCore().then(
    (core) =>
      shellContext({
        core,
        editor: createEditorStore(editorEnv(core)),
        stitchFiles: stitchFileStore,
        view: pageViewStore(),
        shell: createShellStore(),
      }),
    (error: unknown) => {
      started = undefined; // a retry may load the module again
      throw error;
    },
  );
  return started;
}
