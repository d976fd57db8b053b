// The Android road of the host bridge: every call goes through the one
// plug-in command "plugin:android|call" with a method name and a payload;
// file data travels as base64 text.
import type { NamedFile } from './document-refs';
import { toBytes } from './document-refs';
import { invoke } from './framework';
import { isAndroidDevice, isNativeHost } from './platform';

export function androidSupported(): boolean {
  return isAndroidDevice() && isNativeHost();
}

export function androidCall<T = unknown>(method: string, payload: Record<string, unknown> = {}): Promise<T> {
  if (!androidSupported()) return Promise.reject(new Error('android-unavailable'));
  return invoke<T>('plugin:android|call', { method, payload });
}

const SLICE = 16_384;

/**
 * Standard padded base64. The bytes become characters a slice at a time:
 * spreading a whole file into one call would exceed the argument limit.
 */
export function base64Bytes(bytes: Uint8Array | ArrayBuffer | string | readonly number[]): string {
  const data = toBytes(bytes);
  const slices: string[] = [];
  for (let start = 0; start < data.length; start += SLICE) {
    slices.push(String.fromCharCode(...data.subarray(start, start + SLICE)));
  }
  return btoa(slices.join(''));
}

export function decodeBytes(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export function packFiles(files: readonly NamedFile[]): { name: string; data: string; sidecars: { ext: string; data: string }[] }[] {
  return files.map((file) => ({
    name: file.name,
    data: base64Bytes(file.data),
    sidecars: (file.sidecars ?? []).map((sidecar) => ({ ext: sidecar.ext, data: base64Bytes(sidecar.data) })),
  }));
}

let lastExportFolder: string | null = null;

export async function androidChooseExportFolder(): Promise<string | null | undefined> {
  const answer = await androidCall<{ folder?: unknown; label?: unknown } | null>('chooseExportFolder');
  const folder = answer?.folder;
  if (typeof folder === 'string' && folder !== '') {
    lastExportFolder = typeof answer?.label === 'string' ? answer.label : folder;
  }
  return folder as string | null | undefined;
}

export function lastAndroidExportFolder(): string | null {
  return lastExportFolder;
}

export function clearAndroidExportFolder(): void {
  lastExportFolder = null;
}

export const androidHelpers = {
  androidCall,
  androidChooseExportFolder,
  androidSupported,
  base64Bytes,
  clearAndroidExportFolder,
  decodeBytes,
  lastAndroidExportFolder,
  packFiles,
};
