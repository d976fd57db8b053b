// The iOS road of the host bridge: the host's document commands for
// documents addressed by a "tsr-document://" reference, and the font
// commands of the iOS host's native plug-in. Every document failure reaches
// the caller as an IosDocumentError; callers decide by its `code`.
import { translate, translateDynamic } from '../messages/i18n';
import { invoke } from './framework';
import {
  type NamedFile,
  byteArray,
  documentReferenceRoot,
  rememberDisplayPath,
  sidecarArgs,
  sidecarName,
} from './document-refs';
import { type FailedSystemFont, addFailedSystemFont, clearFailedSystemFonts } from './failed-system-fonts';

export class IosDocumentError extends Error {
  readonly code: string;
  constructor(code: string) {
    super(code.startsWith('iosDocuments.') ? translateDynamic(code) : translate('iosDocuments.error.unavailable'));
    this.name = 'IosDocumentError';
    this.code = code;
  }
}

/** A destination picker dismissed by the user: a quiet cancel, not a failure. */
export class CancelledError extends Error {
  constructor() {
    super('cancelled');
    this.name = 'CancelledError';
  }
}

function failureText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

export async function invokeIosDocuments<T = unknown>(command: string, args?: unknown): Promise<T> {
  try {
    return await invoke<T>(command, args);
  } catch (failure) {
    throw new IosDocumentError(failureText(failure));
  }
}

/** The iOS host's native plug-in, under which its font and status-bar commands are invoked. */
export const IOS_PLUGIN = 'plugin:tessaryn-ios';

export function invokeIosPlugin<T = unknown>(command: string, args?: unknown): Promise<T> {
  return invoke<T>(`${IOS_PLUGIN}|${command}`, args);
}

export function exportTargetNames(files: readonly NamedFile[]): string[] {
  return files.flatMap((file) => [file.name, ...(file.sidecars ?? []).map((sidecar) => sidecarName(file.name, sidecar.ext))]);
}

export interface IosTarget {
  targetId: string;
  displayPath: string;
}

export async function iosChooseTarget(names: readonly string[], kind = 'export'): Promise<IosTarget | null> {
  const answer = await invokeIosDocuments<{ cancelled?: boolean; targetId?: string; displayPath?: string } | null>(
    'ios_document',
    {
      request: {
        action: 'chooseTarget',
        names,
        kind,
        replaceTitle: translate('iosDocuments.replaceTitle'),
        replaceAction: translate('iosDocuments.replaceAction'),
        cancelAction: translate('common.cancel'),
      },
    },
  );
  if (!answer || answer.cancelled === true || !answer.targetId) return null;
  return { targetId: answer.targetId, displayPath: answer.displayPath ?? '' };
}

const PROJECT_NAME = /\.(tsr|tsrstitch|hemforge|hfstitch)$/i;

export interface IosSaveAnswer {
  displayPath?: string;
  count?: number;
  reference?: string;
}

export async function iosSaveFiles(files: readonly NamedFile[]): Promise<IosSaveAnswer | null> {
  const kind = files.length === 1 && PROJECT_NAME.test(files[0]!.name) ? 'project' : 'export';
  const target = await iosChooseTarget(exportTargetNames(files), kind);
  if (!target) return null;
  const answer = await invokeIosDocuments<IosSaveAnswer>('ios_save_files', {
    targetId: target.targetId,
    files: files.map((file) => ({ name: file.name, data: byteArray(file.data), sidecars: sidecarArgs(file.sidecars) })),
  });
  rememberDisplayPath(answer?.displayPath);
  return answer;
}

export async function iosOpenDocuments(): Promise<string[]> {
  const answer = await invokeIosDocuments<{ paths?: string[] } | null>('ios_document', {
    request: { action: 'open', kind: 'project' },
  });
  return answer?.paths ?? [];
}

export async function iosAdoptDocument(path: string): Promise<string | undefined> {
  if (path.startsWith('tsr-document://')) return path;
  const answer = await invokeIosDocuments<{ reference?: string } | null>('ios_adopt_document', { path });
  return answer?.reference;
}

export function iosStageMedia(name: string, bytes: Uint8Array): Promise<unknown> {
  return invokeIosDocuments('ios_stage_media', { name, data: byteArray(bytes) });
}

const writeChains = new Map<string, Promise<unknown>>();

/** Writes to one document run one after another; a failed write does not stop the next. */
export function iosWriteDocument(reference: string, bytes: Uint8Array | string): Promise<unknown> {
  const data = byteArray(bytes);
  const root = String(documentReferenceRoot(reference));
  const previous = writeChains.get(root) ?? Promise.resolve();
  const write = previous
    .catch(() => undefined)
    .then(() => invokeIosDocuments('ios_write_document', { reference, data }));
  const settled = write.finally(() => {
    if (writeChains.get(root) === settled) writeChains.delete(root);
  });
  writeChains.set(root, settled);
  settled.catch(() => undefined);
  return write;
}

export function pendingIosWriteRoots(): string[] {
  return [...writeChains.keys()];
}

export function toByteArrayAnswer(answer: unknown): Uint8Array {
  if (answer instanceof Uint8Array) return answer;
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  return new Uint8Array(0);
}

export async function iosReadCompanion(reference: string): Promise<Uint8Array> {
  return toByteArrayAnswer(await invokeIosDocuments('ios_read_companion', { reference }));
}

export async function listIosFontsNative(retryFailed = false): Promise<unknown[]> {
  const answer = await invokeIosPlugin<{ fonts?: unknown[]; failures?: FailedSystemFont[] } | null>('list_fonts', {
    retryFailed,
  });
  if (retryFailed) clearFailedSystemFonts();
  for (const failure of answer?.failures ?? []) addFailedSystemFont(failure);
  return answer?.fonts ?? [];
}

export async function pickIosFontNative(): Promise<unknown> {
  const answer = await invokeIosPlugin<{ fonts?: unknown[] } | null>('pick_font');
  return answer?.fonts?.[0] ?? null;
}

export async function readIosFontNative(name: string): Promise<Uint8Array> {
  return toByteArrayAnswer(await invokeIosPlugin('read_font', { payload: { name } }));
}

export function previewIosFontNative(name: string): Promise<unknown> {
  return invokeIosPlugin('preview_font', { payload: { name } });
}
