// Files dropped on the canvas take the open road of every other file:
// projects open in design tabs, stitch documents and machine files in
// stitch-file tabs. Each file stands alone: one that cannot be opened is a
// toast of its own and the rest still open. A thread list (".inf") dropped
// with an EXP or DST of the same name gives it its colours; it is never
// opened by itself.
import { isAcceptedDropFile } from './drop-files';
import { extensionOf, fileStem } from './file-names';
import { translate } from '../messages/i18n';
import type { DocumentWindow } from '../window/document-window';
import { openFileInTab, opensInTab } from './open-documents';

/** What the drop road reads of a file: a browser File or a test's stand-in. */
export interface DroppedFile {
  readonly name: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

const stemOf = (name: string) => fileStem(name).toLowerCase();
const isInf = (name: string) => extensionOf(name) === 'inf';

/** The dropped thread list of an EXP or DST design: same name without extension, either case; none for other formats. */
export function findDroppedInf<F extends { readonly name: string }>(files: readonly F[], designName: string): F | null {
  const format = extensionOf(designName);
  if (format !== 'exp' && format !== 'dst') return null;
  const stem = stemOf(designName);
  return files.find((file) => isInf(file.name) && stemOf(file.name) === stem) ?? null;
}

async function openOne(target: DocumentWindow, file: DroppedFile, files: readonly DroppedFile[]): Promise<void> {
  // Pictures and drawings go through the image import, which this window does not offer yet.
  if (!isAcceptedDropFile(file.name) || !opensInTab(target, file.name)) {
    target.notify('err', translate('drop.unsupported', { name: file.name }));
    return;
  }
  const inf = findDroppedInf(files, file.name);
  await openFileInTab(target, {
    name: file.name,
    path: null,
    bytes: new Uint8Array(await file.arrayBuffer()),
    inf: inf ? new Uint8Array(await inf.arrayBuffer()) : null,
  });
}

// A thread list is read with its design; alone it is a file the window cannot open.
const isPairedInf = (file: DroppedFile, files: readonly DroppedFile[]) =>
  isInf(file.name) && files.some((other) => !isInf(other.name) && findDroppedInf([file], other.name) !== null);

export async function openDroppedFiles(target: DocumentWindow, files: readonly DroppedFile[]): Promise<void> {
  for (const file of files) {
    if (!isPairedInf(file, files)) await openOne(target, file, files);
  }
}
