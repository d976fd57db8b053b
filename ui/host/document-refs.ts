// Document references of the tablet and phone builds, the destination last
// shown to the user, and the byte and side-file conventions of the bridge.

const REFERENCE = /^(tsr-document|android-document):\/\/[A-Za-z0-9-]+\/[^/\\\u0000-\u001f]+$/;

export function isDocumentReference(value: unknown): value is string {
  return typeof value === 'string' && REFERENCE.test(value);
}

/** The scheme and id of a reference; a reference whose name changed still names the same document. */
export function documentReferenceRoot<T>(value: T): T | string {
  if (!isDocumentReference(value)) return value;
  return value.split('/').slice(0, 3).join('/');
}

let lastPath: string | null = null;

export function rememberDisplayPath(text: unknown): void {
  if (typeof text === 'string' && text !== '') lastPath = text;
}

export function lastDisplayPath(): string | null {
  return lastPath;
}

export interface Sidecar {
  ext: string;
  data: Uint8Array | string;
}

export interface NamedFile {
  name: string;
  data: Uint8Array | string;
  sidecars?: readonly Sidecar[];
}

/** The main name with its last extension replaced by the side file's. */
export function sidecarName(name: string, ext: string): string {
  const dot = name.lastIndexOf('.');
  return (dot < 0 ? name : name.slice(0, dot)) + '.' + ext;
}

const encoder = new TextEncoder();

export function toBytes(data: Uint8Array | ArrayBuffer | string | readonly number[]): Uint8Array {
  if (typeof data === 'string') return encoder.encode(data);
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  return Uint8Array.from(data);
}

/** The form in which the host's commands read byte data: one number 0 to 255 per byte. */
export function byteArray(data: Uint8Array | ArrayBuffer | string | readonly number[]): number[] {
  return Array.from(toBytes(data));
}

export function sidecarArgs(sidecars: readonly Sidecar[] | undefined): { ext: string; data: number[] }[] {
  return (sidecars ?? []).map((sidecar) => ({ ext: sidecar.ext, data: byteArray(sidecar.data) }));
}
