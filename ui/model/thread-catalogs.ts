// The thread catalogues the program knows: the charts it may ship (approved,
// each with its data file) and the ones it names but may not redistribute
// (blocked, no data). The values record where the data came from; nothing
// recomputes them. A catalogue row becomes a palette entry that carries the
// thread's identity and a reference to the chart and its revision.

import type { PaletteEntry } from './palette';

export interface CatalogRow {
  readonly code: string;
  readonly hex: string;
  readonly name: string;
}

interface CatalogBase {
  readonly id: string;
  readonly manufacturer: string;
  readonly series: string;
}

export interface ApprovedCatalog extends CatalogBase {
  readonly status: 'approved';
  readonly revision: string;
  readonly source: string;
  readonly license: string;
  readonly checkedAt: string;
  readonly count: number;
  readonly coverage: string;
  readonly sha256: string;
  readonly sourceRevision: string;
  readonly sourceSha256: string;
  readonly extraction: string;
  /** The data file, relative to the page. */
  readonly dataFile: string;
}

export interface BlockedCatalog extends CatalogBase {
  readonly status: 'blocked';
  readonly reason: 'redistribution-unconfirmed';
}

export type CatalogEntry = ApprovedCatalog | BlockedCatalog;

// Both charts come from one table of the same source file and revision.
const SOURCE = {
  source: 'https://github.com/Embroidermodder/libembroidery/blob/140f39d6311a5bfd47c975dfb9e1f5bedf4ea865/thread-color.c',
  license: 'zlib',
  checkedAt: '2026-10-30',
  coverage: 'historical-subset',
  sourceRevision: '140f39d6311a5bfd47c975dfb9e1f5bedf4ea865',
  sourceSha256: '4816db7916abc4571d18d5022b23af739bab2658174c529e1a07173702b2f8f4',
  extraction: 'distinct-thread-codes-v2',
} as const;

const blocked = (id: string, manufacturer: string, series: string): BlockedCatalog => ({ id, manufacturer, series, status: 'blocked', reason: 'redistribution-unconfirmed' });

export const CATALOG_REGISTRY: readonly CatalogEntry[] = [
  {
    id: 'isacord-40',
    manufacturer: 'AMANN',
    series: 'Isacord 40',
    status: 'approved',
    revision: '35aaa00a6bda',
    count: 318,
    sha256: '35aaa00a6bda3730a3e77eb493be49f0d505899164c9600bea6b78359fcf73a2',
    dataFile: 'threads/isacord-40.json',
    ...SOURCE,
  },
  {
    id: 'sulky-40',
    manufacturer: 'Gunold',
    series: 'SULKY 40',
    status: 'approved',
    revision: '6b14ac50dd67',
    count: 333,
    sha256: '6b14ac50dd672cca57c35c39f5ca9c2228ce421dcf4025de5d664b94fa70f70e',
    dataFile: 'threads/sulky-40.json',
    ...SOURCE,
  },
  blocked('madeira-classic-40', 'Madeira', 'Classic 40'),
  blocked('madeira-polyneon-40', 'Madeira', 'Polyneon 40'),
  blocked('mettler-poly-sheen', 'Mettler', 'Poly Sheen'),
  blocked('gunold-poly-40', 'Gunold', 'POLY 40'),
  blocked('brother-embroidery', 'Brother', 'Embroidery'),
];

const isApproved = (entry: CatalogEntry): entry is ApprovedCatalog => entry.status === 'approved' && entry.revision !== '' && entry.dataFile !== '';

/** The catalogues that may be loaded, in registry order. */
export function approvedCatalogs(registry: readonly CatalogEntry[] = CATALOG_REGISTRY): ApprovedCatalog[] {
  return registry.filter(isApproved);
}

/** The approved catalogue of that id, or undefined for a blocked or unknown one. */
export function approvedCatalog(id: string, registry: readonly CatalogEntry[] = CATALOG_REGISTRY): ApprovedCatalog | undefined {
  return approvedCatalogs(registry).find((c) => c.id === id);
}

/** The palette entry of one row of the catalogue, before the palette entry check. */
export function catalogPaletteEntry(catalog: ApprovedCatalog, row: CatalogRow): PaletteEntry {
  return {
    id: `catalog:${catalog.id}:${row.code}`,
    name: row.name,
    hex: row.hex,
    thread: { manufacturer: catalog.manufacturer, series: catalog.series, code: row.code },
    catalogRef: { catalogId: catalog.id, entryId: row.code, revision: catalog.revision },
  };
}
