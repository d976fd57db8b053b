// The names the save road suggests and reads back: a design name made safe
// as a file-name stem, a stitch document's stem, and the stem of a saved path.

// Characters that no file name of the desktop systems may hold, and C0 controls.
const RESERVED = /[<>:"/\\|?*\u0000-\u001f]/g;
const DEVICE = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\.|$)/i;

/** A design name as a file-name stem: "design" when nothing usable is left. */
export function safeFileName(name: string): string {
  const cleaned = name.trim().normalize('NFC').replace(RESERVED, '-').replace(/^[.\s]+|[.\s]+$/g, '');
  if (/^[ -]*$/.test(cleaned)) return 'design';
  return DEVICE.test(cleaned) ? `_${cleaned}` : cleaned;
}

/** A stitch document's name without its last extension, "stickdatei" when nothing is left. */
export function stitchDocBaseName(name: string): string {
  const dot = name.lastIndexOf('.');
  const stem = dot < 0 ? name : name.slice(0, dot);
  return stem === '' ? 'stickdatei' : stem;
}

/** The last segment of a path without its last extension, trimmed. */
export function fileStem(path: string): string {
  const name = baseName(path);
  const dot = name.lastIndexOf('.');
  return (dot <= 0 ? name : name.slice(0, dot)).trim();
}

/** The last segment of a path, either separator. */
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

/** The extension in lower case without its dot; empty when there is none. */
export function extensionOf(path: string): string {
  const name = baseName(path);
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? '' : name.slice(dot + 1).toLowerCase();
}
