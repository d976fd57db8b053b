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
