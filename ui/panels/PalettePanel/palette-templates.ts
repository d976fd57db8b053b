// The palette templates: named colour lists kept across designs in web
// storage. The store is the only truth; two windows may edit at once, so a
// save over a template that changed since it was opened is refused rather
// than overwriting the other window's version. Reading never writes, so a
// stored list this page cannot read stays where it is.
import type { ModelOperations } from '../../engine/operations/model';
import type { PaletteEntry } from '../../model/palette';

export const TEMPLATES_KEY = 'tessaryn.palette-templates.v1';
export const TEMPLATES_CHANGED_EVENT = 'tessaryn:palette-templates-changed';
export const MAX_TEMPLATES = 210;
export const MAX_TEMPLATE_COLORS = 2000;
export const MAX_TEMPLATE_NAME = 100;

const RESERVED = new Set(
  ['nature', 'sea', 'pastel', 'autumn', 'sunset', 'northernLights', 'blossom', 'mediterranean', 'confetti', 'graphite'].map((n) => `builtin-palette:${n}`),
);

export interface PaletteTemplate {
  readonly id: string;
  readonly name: string;
  readonly colors: readonly PaletteEntry[];
}

export class PaletteTemplateError extends Error {
  override readonly name = 'PaletteTemplateError';
}

type Core = Pick<ModelOperations, 'validateThreadColor'>;
export type TemplateStorage = Pick<Storage, 'getItem' | 'setItem'>;

function pageStorage(): TemplateStorage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

const isReserved = (template: { id: unknown }) => typeof template.id === 'string' && RESERVED.has(template.id);

/** The template in its stored form, or null when it is not a valid template. */
function validTemplate(core: Core, raw: unknown): PaletteTemplate | null {
  if (typeof raw !== 'object' || raw === null) return null;
  const { id, name, colors } = raw as Record<string, unknown>;
  if (typeof id !== 'string' || id === '') return null;
  if (typeof name !== 'string' || name.length > MAX_TEMPLATE_NAME || name.trim() === '') return null;
  if (!Array.isArray(colors) || colors.length > MAX_TEMPLATE_COLORS) return null;
  try {
    const checked = colors.map((color) => {
      const { locked: _locked, ...entry } = core.validateThreadColor(color);
      return entry as PaletteEntry;
    });
    return { id, name, colors: checked };
  } catch {
    return null;
  }
}

/** The stored templates when the key holds version 1 and every template is valid, else none. */
export function readPaletteTemplates(core: Core, storage: TemplateStorage | undefined = pageStorage()): PaletteTemplate[] {
  let text: string | null;
  try {
    text = storage?.getItem(TEMPLATES_KEY) ?? null;
  } catch {
    return [];
  }
  if (text === null) return [];
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return [];
  }
  if (typeof stored !== 'object' || stored === null) return [];
  const { version, templates } = stored as Record<string, unknown>;
  if (version !== 1 || !Array.isArray(templates)) return [];
  const kept = templates.filter((t) => !isReserved((t ?? {}) as { id: unknown }));
  const valid = kept.map((t) => validTemplate(core, t));
  if (valid.some((t) => t === null) || new Set(valid.map((t) => t?.id)).size !== valid.length) return [];
  return valid as PaletteTemplate[];
}

/** Checks and stores the whole list, then tells every view of the page. A failed write keeps the stored list. */
export function writePaletteTemplates(core: Core, templates: readonly PaletteTemplate[], storage: TemplateStorage | undefined = pageStorage()): void {
  if (templates.length > MAX_TEMPLATES) throw new PaletteTemplateError('invalid palette templates');
  const kept = templates.filter((t) => !isReserved(t)).map((t) => {
    const valid = validTemplate(core, t);
    if (!valid) throw new PaletteTemplateError('invalid palette template');
    return valid;
  });
  if (new Set(kept.map((t) => t.id)).size !== kept.length) throw new PaletteTemplateError('invalid palette templates');
  if (!storage) throw new PaletteTemplateError('palette templates not stored');
  storage.setItem(TEMPLATES_KEY, JSON.stringify({ version: 1, templates: kept }));
  globalThis.dispatchEvent?.(new Event(TEMPLATES_CHANGED_EVENT));
}

/**
 * Stores a new template (opened: null) or replaces the one opened for
 * editing, provided nobody changed it since; either conflict is refused.
 */
export function savePaletteTemplate(
  core: Core,
  template: PaletteTemplate,
  opened: PaletteTemplate | null,
  storage: TemplateStorage | undefined = pageStorage(),
): void {
  const stored = readPaletteTemplates(core, storage);
  const index = stored.findIndex((t) => t.id === (opened ?? template).id);
  if (opened) {
    if (opened.id !== template.id || index < 0 || JSON.stringify(stored[index]) !== JSON.stringify(opened)) {
      throw new PaletteTemplateError('palette template changed');
    }
    writePaletteTemplates(core, stored.map((t, i) => (i === index ? template : t)), storage);
    return;
  }
  if (index >= 0) throw new PaletteTemplateError('palette template changed');
  writePaletteTemplates(core, [...stored, template], storage);
}

/** Rewrites the store without one template. */
export function removePaletteTemplate(core: Core, id: string, storage: TemplateStorage | undefined = pageStorage()): void {
  writePaletteTemplates(core, readPaletteTemplates(core, storage).filter((t) => t.id !== id), storage);
}

/** A template's colours as they go into a palette: plain entries, never locked. */
export function templateColors(colors: readonly PaletteEntry[]): PaletteEntry[] {
  return colors.map(({ locked: _locked, ...entry }) => structuredClone(entry) as PaletteEntry);
}
