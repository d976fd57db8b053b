// The names the program proposes for saved and exported files.

// Characters no file system of ours takes in a name, and the C0 controls.
const UNSAFE = /[<>:"/\\|?*\u0000-\u001f]/g;
const RESERVED = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\.|$)/i;

/** A design name made fit to stand as a file name's stem. */
export function safeFileStem(name: string): string {
  const stem = name
    .trim()
    .normalize('NFC')
    .replace(UNSAFE, '-')
    .replace(/^[.\s]+|[.\s]+$/g, '');
  if (/^[\s-]*$/.test(stem)) return 'design';
  return RESERVED.test(stem) ? `_${stem}` : stem;
}

const two = (n: number) => String(n).padStart(2, '0');

/** Local time as YYYYMMDD-HHMM. */
export function timeStamp(at: Date): string {
  return `${at.getFullYear()}${two(at.getMonth() + 1)}${two(at.getDate())}-${two(at.getHours())}${two(at.getMinutes())}`;
}

/** The name of an exported file: the minute of the export, then the design's stem. */
export function exportFileName(designName: string, extension: string, at: Date): string {
  return `${timeStamp(at)}_${safeFileStem(designName)}.${extension}`;
}

/** The last part of a path, either separator. */
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

/** The base name without its last extension. */
export function stemOf(path: string): string {
  const base = baseName(path);
  const dot = base.lastIndexOf('.');
  return dot > 0 ? base.slice(0, dot) : base;
}

/** The extension in lower case, without the dot; empty when there is none. */
export function extensionOf(path: string): string {
  const base = baseName(path);
  const dot = base.lastIndexOf('.');
  return dot > 0 ? base.slice(dot + 1).toLowerCase() : '';
}
