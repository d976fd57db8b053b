// The fabric presets of pull compensation, kept in web storage. Built-in
// presets carry a message key as their name; the user's own carry text.
import type { MessageKey } from '../../messages/i18n';

export const PRESETS_KEY = 'hemforge.pullCompPresets';
/** A preset name is kept short enough for its chip. */
export const MAX_PRESET_NAME = 24;

export interface PullCompPreset {
  readonly id: string;
  readonly name: string;
  readonly mm: number;
  readonly pct: number;
  readonly builtin?: true;
}

export const BUILTIN_PRESETS: readonly PullCompPreset[] = [
  { id: 'firm', name: 'fabric.firm' satisfies MessageKey, mm: 0.2, pct: 0, builtin: true },
  { id: 'stretch', name: 'fabric.stretch' satisfies MessageKey, mm: 0.3, pct: 3, builtin: true },
  { id: 'veryStretch', name: 'fabric.veryStretch' satisfies MessageKey, mm: 0.4, pct: 6, builtin: true },
];

type Storage = Pick<globalThis.Storage, 'getItem' | 'setItem'>;

const isPreset = (v: unknown): v is PullCompPreset => {
  const p = v as Record<string, unknown>;
  return (
    typeof p === 'object' && p !== null && typeof p.id === 'string' && typeof p.name === 'string' &&
    typeof p.mm === 'number' && Number.isFinite(p.mm) && typeof p.pct === 'number' && Number.isFinite(p.pct)
  );
};

/** The stored list; the built-ins when the key is missing, unreadable or not a list. Malformed entries are left out. */
export function readPresets(storage: Storage | null): PullCompPreset[] {
  let text: string | null = null;
  try {
    text = storage?.getItem(PRESETS_KEY) ?? null;
  } catch {
    text = null;
  }
  if (text === null) return [...BUILTIN_PRESETS];
  try {
    const list: unknown = JSON.parse(text);
    if (!Array.isArray(list)) return [...BUILTIN_PRESETS];
    return list.filter(isPreset).map((p) => (p.builtin === true ? { id: p.id, name: p.name, mm: p.mm, pct: p.pct, builtin: true } : { id: p.id, name: p.name, mm: p.mm, pct: p.pct }));
  } catch {
    return [...BUILTIN_PRESETS];
  }
}

export function storePresets(storage: Storage | null, presets: readonly PullCompPreset[]): void {
  try {
    storage?.setItem(PRESETS_KEY, JSON.stringify(presets));
  } catch {
    // The presets last for this run only.
  }
}

export function pageStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}
