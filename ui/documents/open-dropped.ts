// Files dropped on the canvas: projects open in design tabs, stitch
// documents and machine files in stitch-file tabs. Each file stands alone:
// one that cannot be opened is a toast of its own and the rest still open.
import { isAcceptedDropFile } from './drop-files';
import { MAX_OPEN_TABS } from '../editor/store/editor-state';
import { type StitchFileRoad, openStitchFileTab, stitchFileRoad } from '../machine-export/stitch-file-dispatch';
import { translate } from '../messages/i18n';
import type { DocumentWindow } from '../window/document-window';
import { readProtectedDocument } from './protected-documents';

/** What the drop road reads of a file: a browser File or a test's stand-in. */
export interface DroppedFile {
  readonly name: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

const STITCH_KINDS = new Set(['tsrstitch', 'exp', 'dst', 'pes', 'jef', 'vp3', 'xxx']);

const kindOf = (name: string) => name.slice(name.lastIndexOf('.') + 1).toLowerCase();
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

async function openOne(target: DocumentWindow, road: StitchFileRoad, file: DroppedFile): Promise<void> {
  const kind = kindOf(file.name);
  // Pictures and drawings go through the image import, which this window does not offer yet.
  if (!isAcceptedDropFile(file.name) || (kind !== 'tsr' && !STITCH_KINDS.has(kind))) {
    target.notify('err', translate('drop.unsupported', { name: file.name }));
    return;
  }
  if (target.editor.getState().tabLimitReached()) {
    target.notify('err', translate('tabs.limitReached', { n: MAX_OPEN_TABS }));
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (kind === 'tsr') {
    try {
      const project = target.core.parseProject(await readProtectedDocument(bytes));
      target.stitchFiles.getState().setActive(null);
      target.editor.getState().openProjectInNewTab(project);
    } catch (error) {
      target.notify('err', translate('project.errOpen', { msg: messageOf(error) }));
    }
    return;
  }
  try {
    await openStitchFileTab(road, { name: file.name, bytes });
  } catch (error) {
    target.notify('err', translate('viewer.errOpen', { msg: messageOf(error) }));
  }
}

export async function openDroppedFiles(target: DocumentWindow, files: readonly DroppedFile[]): Promise<void> {
  const road = stitchFileRoad(target.core, target.stitchFiles);
  for (const file of files) await openOne(target, road, file);
}
