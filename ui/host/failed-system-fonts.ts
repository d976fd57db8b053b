// System fonts that failed to load or preview (or were loading when the page
// last stopped unexpectedly). The lettering code skips them; the list lives
// in web storage so a font that crashes the page is not retried blindly.

export interface FailedSystemFont {
  name: string;
  postScriptName: string;
}

const STORAGE_KEY = 'tessaryn.failed-system-fonts.v1';
const MAX_ENTRIES = 512;
const MAX_STORED_CHARS = 1_048_576;

function isText(value: unknown): value is string {
  return typeof value === 'string' && value.length >= 1 && value.length <= 1024;
}

export function isValidFailedSystemFont(entry: unknown): entry is FailedSystemFont {
  const candidate = entry as Partial<FailedSystemFont> | null;
  return typeof candidate === 'object' && candidate !== null && isText(candidate.name) && isText(candidate.postScriptName);
}

/** Entries with one postScriptName collapse into the first one's place with the last one's values. */
function collapse(entries: readonly FailedSystemFont[]): FailedSystemFont[] {
  const byName = new Map<string, FailedSystemFont>();
  for (const entry of entries) byName.set(entry.postScriptName, { name: entry.name, postScriptName: entry.postScriptName });
  return [...byName.values()];
}

export function parseFailedSystemFonts(text: string | null | undefined): FailedSystemFont[] {
  if (!text || text.length > MAX_STORED_CHARS) return [];
  try {
    const value: unknown = JSON.parse(text);
    if (!Array.isArray(value)) return [];
    return collapse(value.filter(isValidFailedSystemFont).slice(0, MAX_ENTRIES));
  } catch {
    return [];
  }
}

function load(): FailedSystemFont[] {
  try {
    return parseFailedSystemFonts(globalThis.localStorage?.getItem(STORAGE_KEY));
  } catch {
    return [];
  }
}

let list: readonly FailedSystemFont[] = load();
const listeners = new Set<() => void>();

function replace(next: readonly FailedSystemFont[]): void {
  list = next;
  try {
    globalThis.localStorage?.setItem(STORAGE_KEY, JSON.stringify(list));
  } catch {
    // The list stays valid in this page even when it cannot be kept.
  }
  for (const listener of [...listeners]) listener();
}

export function failedSystemFonts(): readonly FailedSystemFont[] {
  return list;
}

export function isFailedSystemFont(postScriptName: string): boolean {
  return list.some((entry) => entry.postScriptName === postScriptName);
}

export function addFailedSystemFont(entry: FailedSystemFont): void {
  if (!isValidFailedSystemFont(entry) || isFailedSystemFont(entry.postScriptName) || list.length >= MAX_ENTRIES) return;
  replace([...list, { name: entry.name, postScriptName: entry.postScriptName }]);
}

export function clearFailedSystemFonts(): void {
  if (list.length > 0) replace([]);
}

export function subscribeFailedSystemFonts(listener: () => void): () => void {
  const wrapped = () => listener();
  listeners.add(wrapped);
  return () => listeners.delete(wrapped);
}
