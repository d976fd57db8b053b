// Thread colours of a design. Records are immutable plain JSON, checked and
// normalised by core (validateThreadColor); key order as listed.

export interface ThreadIdentity {
  readonly manufacturer: string;
  readonly series: string;
  readonly code: string;
}

export interface CatalogRef {
  readonly catalogId: string;
  readonly entryId: string;
  readonly revision: string;
}

export interface PaletteEntry {
  readonly id: string;
  readonly name: string;
  /** "#" and three or six hex digits, either case. */
  readonly hex: string;
  /** Protected from the editor's plain colour removal. */
  readonly locked?: true;
  readonly thread?: ThreadIdentity;
  /** Only together with `thread`. */
  readonly catalogRef?: CatalogRef;
}

const COLOR_NAME = /^Farbe (\d+)$/;

/** "Farbe n" with n one more than the highest number already used in names of that form. */
export function nextColorName(palette: readonly PaletteEntry[]): string {
  let highest = 0;
  for (const entry of palette) {
    const match = COLOR_NAME.exec(entry.name);
    if (match) highest = Math.max(highest, Number(match[1]));
  }
  return `Farbe ${highest + 1}`;
}
