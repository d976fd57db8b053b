import { pickNativeDocument } from '../host/host-bridge';
import { isNativeHost } from '../host/platform';
import { translate } from '../messages/i18n';
import { openFileBytes, openPaths } from './open-files';
import type { ActionContext } from '../window/action-context';
import { register } from './registry';

/** The files the page's own picker offers where there is no host to ask. */
export const OPEN_ACCEPT = '.tsr,.hemforge,.tsrstitch,.hfstitch,.exp,.dst,.pes,.jef,.tap';

function pickInPage(context: ActionContext): void {
  const input = document.createElement('input');
  input.type = 'file';
  input.accept = OPEN_ACCEPT;
  input.addEventListener('change', () => {
    const file = input.files?.[0];
    if (!file) return;
    void file.arrayBuffer().then((buffer) => openFileBytes(context, file.name, new Uint8Array(buffer), file.name));
  });
  input.click();
}

/** The file of the tab in front, a stitch document or a design; the open dialog starts beside it. */
function frontFilePath(context: ActionContext): string | null {
  const stitchTab = context.stitchFiles.getState().active();
  return stitchTab ? (stitchTab.filePath ?? null) : context.editor.getState().filePath;
}

export const actionOpen = register({
  name: 'open',
  label: 'toolbar.open',
  perform: (context) => {
    if (!isNativeHost()) return pickInPage(context);
    pickNativeDocument(frontFilePath(context)).then(
      (path) => (path === null ? undefined : openPaths(context, [path])),
      (error: unknown) => context.notify('err', translate('project.errOpen', { msg: error instanceof Error ? error.message : String(error) })),
    );
  },
});
