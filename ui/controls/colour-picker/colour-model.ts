// The colour picker's arithmetic and memory: hex texts, the HSV state it
// edits, and the recently used colours (the open document's own list, else
// the window's list in web storage).
import type { EditorStore } from '../../editor/store/editor-store';
import type { StitchFileStore } from '../../stitch-files/stitch-file-store';

export const DEFAULT_COLOUR = '#3366cc';
export const RECENT_COLOURS_KEY = 'hemforge.recentColors';
export const MAX_RECENT_COLOURS = 8;

export interface Hsv {
  /** 0 … 360 degrees. */
  readonly h: number;
  readonly s: number;
  readonly v: number;
}

const HEX = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i;

/** "#" and six lower-case digits, from 3 or 6 hex digits with "#" or without; null for anything else. */
export function normaliseHex(text: string): string | null {
  const match = HEX.exec(text.trim());
  if (!match) return null;
  const digits = match[1]!.toLowerCase();
  return `#${digits.length === 3 ? [...digits].map((d) => d + d).join('') : digits}`;
}

const channel = (value: number) => Math.min(255, Math.max(0, Math.round(value * 255)));
const hex2 = (value: number) => value.toString(16).padStart(2, '0');

export function hsvToHex({ h, s, v }: Hsv): string {
  const c = v * s;
  const x = c * (1 - Math.abs(((h / 60) % 2) - 1));
  const m = v - c;
  const sector = Math.floor((((h % 360) + 360) % 360) / 60);
  const [r, g, b] = [
    [c, x, 0],
    [x, c, 0],
    [0, c, x],
    [0, x, c],
    [x, 0, c],
    [c, 0, x],
  ][sector]!;
  return `#${hex2(channel(r! + m))}${hex2(channel(g! + m))}${hex2(channel(b! + m))}`;
}

export function hexToHsv(hex: string): Hsv {
  const normal = normaliseHex(hex) ?? DEFAULT_COLOUR;
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(normal.slice(i, i + 2), 16) / 255) as [number, number, number];
  const max = Math.max(r, g, b);
  const d = max - Math.min(r, g, b);
  let h = 0;
  if (d > 0) {
    if (max === r) h = 60 * (((g - b) / d) % 6);
    else if (max === g) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
  }
  return { h: h < 0 ? h + 360 : h, s: max === 0 ? 0 : d / max, v: max };
}

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The window's own list: valid hex texts only, at most 8. */
export function storedRecentColours(): string[] {
  try {
    const parsed: unknown = JSON.parse(storage()?.getItem(RECENT_COLOURS_KEY) ?? '[]');
    if (!Array.isArray(parsed)) return [];
    const out: string[] = [];
    for (const item of parsed) {
      const hex = typeof item === 'string' ? normaliseHex(item) : null;
      if (hex && !out.includes(hex)) out.push(hex);
      if (out.length === MAX_RECENT_COLOURS) break;
    }
    return out;
  } catch {
    return [];
  }
}

/** Puts the colour at the front of the window's list, once; a storage failure is ignored. */
export function rememberRecentColour(hex: string): void {
  const colour = normaliseHex(hex);
  if (!colour) return;
  const list = [colour, ...storedRecentColours().filter((c) => c !== colour)].slice(0, MAX_RECENT_COLOURS);
  try {
    storage()?.setItem(RECENT_COLOURS_KEY, JSON.stringify(list));
  } catch {
    // Without storage the list lives no longer than the document's own.
  }
}

export interface RecentSources {
  readonly editor: EditorStore;
  readonly stitchFiles?: StitchFileStore;
}

/** The open document's recent colours (a stitch-file tab's when one is in front), else the window's. */
export function recentColours({ editor, stitchFiles }: RecentSources): string[] {
  const stitchTab = stitchFiles?.getState().active();
  const own = stitchTab ? stitchTab.doc.recentColors : editor.getState().project.recentColors;
  if (!own) return storedRecentColours();
  return own.map((c) => normaliseHex(c)).filter((c): c is string => c !== null).slice(0, MAX_RECENT_COLOURS);
}

export const PICKER_WIDTH = 232;
export const PICKER_HEIGHT = 300;
const EDGE = 8;
const GAP = 6;

/** Where the pop-up goes: below its anchor, or above it when below would leave the window. */
export function pickerPlace(anchor: { left: number; top: number; bottom: number }, windowWidth: number, windowHeight: number) {
  const left = Math.min(Math.max(EDGE, anchor.left), windowWidth - PICKER_WIDTH - EDGE);
  const below = anchor.bottom + GAP;
  const top = below + PICKER_HEIGHT > windowHeight ? Math.max(EDGE, anchor.top - PICKER_HEIGHT - GAP) : below;
  return { left, top };
}
