// The page's side of the protected container: projects and stitch documents
// are sealed and unsealed by the host, so the page hands it plain document
// text to prepare and publish, and file bytes to decode. It never sees the
// container's format or key.
//
//   const text = await readProtectedDocument(bytes);
//   const path = await saveThroughHost('project', json, preview, 'Rose.tsr', knownPath, projectSaveKey(tabId), false);
//
// Saves of one tab run one after another in call order; a save queued
// behind another publishes to the path that one resolved to, so saving
// twice in quick succession never asks twice for a target.
import { invokeHost } from '../host/host-bridge';
import { toByteArrayAnswer } from '../host/ios-road';
import { isNativeHost } from '../host/platform';
import { translate, translateDynamic } from '../messages/i18n';

/** The first characters of the sealed container's magic. */
const SEALED_MAGIC = 'TSRDOC';
// btoa takes a string of bytes; argument lists stay well below engine limits in slices of this size.
const BASE64_SLICE = 16_384;

/** The host's code while its key ring file gives no ring; the file and the reason follow on lines of their own. */
const KEY_RING_UNUSABLE = 'documents.keyRing';

interface KeyRingFault {
  readonly path: string;
  readonly reason: string;
}

// The reason is the last line: the host's own words never hold a line break, a path could.
function keyRingFault(answer: string): KeyRingFault | null {
  if (!answer.startsWith(`${KEY_RING_UNUSABLE}\n`)) return null;
  const rest = answer.slice(KEY_RING_UNUSABLE.length + 1);
  const cut = rest.lastIndexOf('\n');
  return cut < 0 ? null : { path: rest.slice(0, cut), reason: rest.slice(cut + 1) };
}

export class ProtectedDocumentError extends Error {
  override readonly name = 'ProtectedDocumentError';
  /** The host's error code, or "documents.nativeRequired" / "documents.io". */
  readonly code: string;

  constructor(answer: string) {
    const fault = keyRingFault(answer);
    super(fault ? translate('documents.keyRing', { ...fault }) : messageOf(answer));
    this.code = fault ? KEY_RING_UNUSABLE : answer;
  }
}

/** The sentence for a host failure that says the key ring file cannot be used; null for any other failure. */
export function keyRingFailureText(failure: unknown): string | null {
  if (failure instanceof ProtectedDocumentError) return failure.code === KEY_RING_UNUSABLE ? failure.message : null;
  const fault = keyRingFault(typeof failure === 'string' ? failure : failure instanceof Error ? failure.message : '');
  return fault && translate('documents.keyRing', { ...fault });
}

// Codes of the "documents." family have their own text; any other failure
// (a host sentence, an unknown code) reads as a failed read or save.
function messageOf(code: string): string {
  if (code.startsWith('documents.')) {
    const text = translateDynamic(code);
    if (text !== code) return text;
  }
  return translate('documents.io');
}

export type DocumentKind = 'project' | 'stitch';

export const projectSaveKey = (tabId: string) => `project:${tabId}`;
export const stitchSaveKey = (tabId: string) => `stitch:${tabId}`;

/** One host command of the container; every failure becomes a ProtectedDocumentError. */
async function documentCommand<T>(command: string, args: Readonly<Record<string, unknown>>): Promise<T> {
  try {
    return await invokeHost<T>(command, args);
  } catch (error) {
    const code = typeof error === 'string' ? error : error instanceof Error ? error.message : 'documents.io';
    throw new ProtectedDocumentError(code);
  }
}

function base64Of(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += BASE64_SLICE) {
    binary += String.fromCharCode(...bytes.subarray(i, i + BASE64_SLICE));
  }
  return btoa(binary);
}

/** The document text of an opened file: a plain JSON file as it is, a sealed one unsealed by the host. */
export async function readProtectedDocument(bytes: Uint8Array): Promise<string> {
  const head = new TextDecoder().decode(bytes.subarray(0, 8));
  // The default decoder drops one leading byte-order mark.
  if (!head.startsWith(SEALED_MAGIC)) return new TextDecoder().decode(bytes);
  if (!isNativeHost()) throw new ProtectedDocumentError('documents.nativeRequired');
  const decoded = await documentCommand<unknown>('document_decode', { data: base64Of(bytes) });
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(toByteArrayAnswer(decoded));
}

interface Prepared {
  readonly documentId: string;
}

interface Published {
  readonly path?: string;
  /** The tablet builds answer a document reference. */
  readonly reference?: string;
}

// The last save chained per queue key, and the path each key last resolved to.
const queue = new Map<string, Promise<string | null>>();
const resolvedPaths = new Map<string, string>();

/**
 * Seals `json` and publishes it: to the known path, or (with none, when the
 * host no longer allows it, or with `forceDialog`) to a target the user
 * picks in the host's save dialog. Answers the saved file's path, or null
 * when the user cancelled. Rejects with ProtectedDocumentError.
 */
export function saveThroughHost(
  kind: DocumentKind,
  json: string,
  preview: string | null | undefined,
  name: string,
  knownPath: string | null | undefined,
  queueKey: string,
  forceDialog: boolean,
): Promise<string | null> {
  if (!isNativeHost()) return Promise.reject(new ProtectedDocumentError('documents.nativeRequired'));
  const pending = queue.get(queueKey);
  const save = (pending ?? Promise.resolve(null))
    .catch(() => null) // the save before failing does not stop this one
    .then(() => {
      const target = forceDialog ? null : pending ? (resolvedPaths.get(queueKey) ?? knownPath ?? null) : (knownPath ?? null);
      return saveOnce(kind, json, preview ?? null, name, target, queueKey, knownPath ?? null);
    });
  queue.set(queueKey, save);
  const settle = () => {
    if (queue.get(queueKey) === save) queue.delete(queueKey);
  };
  save.then(settle, settle);
  return save;
}

async function saveOnce(
  kind: DocumentKind,
  json: string,
  preview: string | null,
  name: string,
  target: string | null,
  queueKey: string,
  near: string | null,
): Promise<string | null> {
  const { documentId } = await documentCommand<Prepared>('document_prepare', { kind, json, preview });
  try {
    // Without a target the save dialog opens, beside the document's own file when it has one.
    const publish = (knownPath: string | null) =>
      documentCommand<Published | null>('document_publish', {
        documentId,
        name,
        knownPath,
        targetId: null,
        ...(knownPath === null && near ? { near } : {}),
      });
    let published: Published | null;
    let publishedTo = target;
    try {
      published = await publish(target);
    } catch (error) {
      if (target === null || !(error instanceof ProtectedDocumentError) || error.code !== 'documents.access') throw error;
      publishedTo = null;
      published = await publish(null);
    }
    if (published === null) return null;
    const path = published.path ?? published.reference ?? publishedTo;
    if (!path) throw new ProtectedDocumentError('documents.io');
    resolvedPaths.set(queueKey, path);
    return path;
  } finally {
    documentCommand('document_discard', { documentId }).catch(() => {});
  }
}
