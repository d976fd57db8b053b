/**
 * The host bridge: the one module through which the interface reaches the
 * host's file, document, export, print and font commands. Each wrapper picks
 * its road (desktop, iOS or Android) by the platform tests. Wrappers marked
 * guarded never fail: outside the host, and on any failure, they answer their
 * neutral value (empty list, null or false). The others pass the host's
 * failure text through and must only be called inside the host.
 */
import { type NamedFile, type Sidecar, byteArray, sidecarArgs } from './document-refs';
import { androidCall, androidChooseExportFolder, base64Bytes, clearAndroidExportFolder, decodeBytes, packFiles } from './android-road';
import { invoke, listen } from './framework';
import {
  invokeIosDocuments,
  iosSaveFiles,
  iosWriteDocument,
  listIosFontsNative,
  pickIosFontNative,
  previewIosFontNative,
  readIosFontNative,
  toByteArrayAnswer,
} from './ios-road';
import { isAndroidDevice, isIosDevice, isNativeHost } from './platform';

export { isAndroidDevice, isIosDevice, isMacDevice, isMobileDevice, isNativeHost, isTouchPrimary } from './platform';
export * from './document-refs';
export * from './failed-system-fonts';
export * from './ios-road';
export * from './android-road';

export interface DocumentEntry {
  name: string;
  path: string;
  size: number;
  modified: number;
}

export interface SystemFont {
  name: string;
  family: string;
  path: string;
}

/** The framework's invoke, outcome untouched. */
export function invokeHost<T = unknown>(command: string, args?: unknown): Promise<T> {
  return invoke<T>(command, args);
}

const IOS_REFERENCE = 'tsr-document://';

async function guarded<T>(neutral: T, call: () => Promise<T>): Promise<T> {
  if (!isNativeHost()) return neutral;
  try {
    return await call();
  } catch {
    return neutral;
  }
}

export async function readOpenedFile(path: string): Promise<Uint8Array> {
  if (isAndroidDevice()) {
    const answer = await androidCall<{ data: string }>('readFile', { path });
    return decodeBytes(answer.data);
  }
  if (isIosDevice() && path.startsWith(IOS_REFERENCE)) {
    return toByteArrayAnswer(await invokeIosDocuments('ios_read_document', { reference: path }));
  }
  return toByteArrayAnswer(await invokeHost('read_opened_file', { path }));
}

/** The open dialog; it starts beside `near`, the active document's file, when given. */
/**
 * Guarded: the thread list (".inf") the desktop host finds beside an opened
 * EXP or DST under the design's own name, or null (none there, another
 * platform, any failure).
 */
export function readSiblingInfNative(path: string): Promise<Uint8Array | null> {
  return guarded<Uint8Array | null>(null, async () => {
    if (isAndroidDevice() || isIosDevice()) return null;
    const answer = await invokeHost<unknown>('read_sibling_inf', { path });
    return answer === null || answer === undefined ? null : toByteArrayAnswer(answer);
  });
}

export function pickNativeDocument(near?: string | null): Promise<string | null> {
  return invokeHost<string | null>('pick_document', near ? { near } : undefined);
}

export function listDocuments(): Promise<DocumentEntry[]> {
  return guarded<DocumentEntry[]>([], async () => {
    if (isAndroidDevice()) return (await androidCall<{ documents?: DocumentEntry[] }>('listDocuments')).documents ?? [];
    const answer = await invokeHost<unknown>('list_documents');
    return Array.isArray(answer) ? (answer as DocumentEntry[]) : [];
  });
}

export function readDocumentPreview(path: string): Promise<string | null> {
  return guarded<string | null>(null, async () => (await invokeHost<string | null>('document_preview', { path })) ?? null);
}

export function renameKnownFile(path: string, newName: string): Promise<string | null> {
  return guarded<string | null>(null, async () => {
    if (isAndroidDevice()) return (await androidCall<{ path?: string }>('renameFile', { path, name: newName })).path ?? null;
    if (isIosDevice() && path.startsWith(IOS_REFERENCE)) {
      const answer = await invokeIosDocuments<{ reference?: string }>('ios_document', {
        request: { action: 'rename', reference: path, name: newName },
      });
      return answer?.reference ?? null;
    }
    return (await invokeHost<string | null>('rename_known_file', { path, newName })) ?? null;
  });
}

export function deleteKnownFile(path: string): Promise<boolean> {
  return guarded(false, async () => {
    if (isAndroidDevice()) await androidCall('deleteFile', { path });
    else await invokeHost('delete_known_file', { path });
    return true;
  });
}

export function writeKnownFile(path: string, data: Uint8Array | string, sidecars: readonly Sidecar[] = []): Promise<boolean> {
  return guarded(false, async () => {
    if (isAndroidDevice()) {
      const packed = sidecars.map((sidecar) => ({ ext: sidecar.ext, data: base64Bytes(sidecar.data) }));
      await androidCall('writeFile', { path, data: base64Bytes(data), sidecars: packed });
    } else if (isIosDevice() && path.startsWith(IOS_REFERENCE)) {
      await iosWriteDocument(path, data);
    } else {
      await invokeHost('write_known_file', { path, data: byteArray(data), sidecars: sidecarArgs(sidecars) });
    }
    return true;
  });
}

export function copyIntoDocuments(path: string): Promise<unknown> {
  return guarded<unknown>(null, async () => {
    if (isAndroidDevice()) return (await androidCall<{ path?: string }>('copyIntoDocuments', { path })).path ?? null;
    return (await invokeHost('copy_into_documents', { path })) ?? null;
  });
}

export async function exportFileNative(
  name: string,
  data: Uint8Array | string,
  sidecars: readonly Sidecar[] = [],
  near?: string | null,
): Promise<string | null> {
  if (isIosDevice()) return (await iosSaveFiles([{ name, data, sidecars }]))?.reference ?? null;
  if (isAndroidDevice()) {
    if (sidecars.length > 0) return (await exportFilesNative([{ name, data, sidecars }])) === null ? null : name;
    const [packed] = packFiles([{ name, data }]);
    const answer = await androidCall<{ path?: string }>('exportFile', packed!);
    if (answer?.path) clearAndroidExportFolder();
    return answer?.path ?? null;
  }
  return invokeHost<string | null>('export_file', {
    defaultName: name,
    data: byteArray(data),
    sidecars: sidecarArgs(sidecars),
    ...(near ? { near } : {}),
  });
}

export async function exportFilesNative(files: readonly NamedFile[]): Promise<number | null> {
  if (isIosDevice()) return (await iosSaveFiles(files))?.count ?? null;
  if (isAndroidDevice()) {
    const folder = await androidChooseExportFolder();
    if (!folder) return null;
    return (await androidCall<{ count?: number }>('exportFiles', { folder, files: packFiles(files) })).count ?? null;
  }
  return invokeHost<number | null>('export_files', {
    files: files.map((file) => ({ name: file.name, data: byteArray(file.data), sidecars: sidecarArgs(file.sidecars) })),
  });
}

export async function printFileNative(name: string, bytes: Uint8Array): Promise<void> {
  await invokeHost('print_file', { name, data: byteArray(bytes) });
}

export async function listSystemFontsNative(): Promise<SystemFont[]> {
  if (isAndroidDevice()) return (await androidCall<{ fonts?: SystemFont[] }>('listFonts')).fonts ?? [];
  return invokeHost<SystemFont[]>('list_system_fonts');
}

export async function readSystemFontNative(path: string): Promise<ArrayBuffer | Uint8Array> {
  if (isAndroidDevice()) {
    const bytes = decodeBytes((await androidCall<{ data: string }>('readFont', { name: path })).data);
    return bytes.buffer as ArrayBuffer;
  }
  return invokeHost<Uint8Array>('read_system_font', { path });
}

/**
 * Delivers the paths the host queued ("open-files", then `opened_files`) to
 * `handler`, one delivery after another. The subscription stands before the
 * first delivery, so paths queued during start-up are not lost.
 */
export async function onOpenedFiles(handler: (paths: string[]) => unknown): Promise<() => void> {
  if (!isNativeHost()) return () => {};
  const android = isAndroidDevice();
  let chain: Promise<void> = Promise.resolve();
  const deliver = (payload: unknown): Promise<void> => {
    const step = chain.catch(() => undefined).then(async () => {
      const paths = android ? payload : await invokeHost<unknown>('opened_files');
      if (Array.isArray(paths) && paths.length > 0) await handler(paths as string[]);
    });
    chain = step;
    return step;
  };
  const unlisten = await listen('open-files', (event) => {
    deliver(event.payload).catch(() => undefined);
  });
  if (!android) {
    try {
      await deliver(undefined);
    } catch (failure) {
      unlisten();
      throw failure;
    }
  }
  return unlisten;
}

/** The native file operations together, for parts that load the bridge on demand. */
export const nativeFileOps = {
  copyIntoDocuments,
  deleteKnownFile,
  exportFileNative,
  exportFilesNative,
  isNativeHost,
  listDocuments,
  listIosFontsNative,
  listSystemFontsNative,
  onOpenedFiles,
  pickIosFontNative,
  pickNativeDocument,
  previewIosFontNative,
  printFileNative,
  readDocumentPreview,
  readIosFontNative,
  readOpenedFile,
  readSiblingInfNative,
  readSystemFontNative,
  renameKnownFile,
  writeKnownFile,
};
