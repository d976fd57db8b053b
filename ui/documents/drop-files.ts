// Files dropped on the canvas go to one handler, the open road's: a later
// registration replaces the earlier one, and an unregister only clears the
// handler it registered, so a remount never leaves the canvas deaf.
const ACCEPTED = new Set(['tsr', 'tsrstitch', 'png', 'jpg', 'jpeg', 'svg', 'dxf', 'exp', 'dst', 'pes', 'jef', 'tap', 'vp3', 'xxx', 'inf']);

export type DropHandler = (files: readonly File[]) => void;

let current: DropHandler | null = null;

/** The text after the last dot, lower-cased, names a kind the canvas opens. */
export function isAcceptedDropFile(name: string): boolean {
  const dot = name.lastIndexOf('.');
  return dot >= 0 && ACCEPTED.has(name.slice(dot + 1).toLowerCase());
}

export function registerDropHandler(handler: DropHandler): () => void {
  current = handler;
  return () => {
    if (current === handler) current = null;
  };
}

export function dispatchDroppedFiles(files: readonly File[]): void {
  if (files.length > 0) current?.(files);
}
