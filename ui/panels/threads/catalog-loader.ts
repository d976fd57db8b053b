// Loading a thread catalogue's data file on first use. The answer, or the
// failure, stays for the page's lifetime: a chart that failed once stays
// failed until the page is reloaded, so the dialogs never show half a chart.

import type { ModelOperations } from '../../engine/operations/model';
import type { PaletteEntry } from '../../model/palette';
import { type CatalogRow, CATALOG_REGISTRY, type CatalogEntry, approvedCatalog, catalogPaletteEntry } from '../../model/thread-catalogs';

export class CatalogNotClearedError extends Error {
  override readonly name = 'CatalogNotClearedError';
  constructor() {
    super('catalog not cleared');
  }
}

export class InvalidCatalogError extends Error {
  override readonly name = 'InvalidCatalogError';
  constructor() {
    super('invalid catalog');
  }
}

type Core = Pick<ModelOperations, 'validateThreadColor' | 'colorIdentityKey'>;

/** Reads a data file's text by its path relative to the page. */
export type ReadDataFile = (path: string) => Promise<string>;

export interface CatalogLoader {
  /** A fresh deep copy of the catalogue's entries for every caller. */
  loadCatalog(id: string): Promise<PaletteEntry[]>;
}

const fetchDataFile: ReadDataFile = async (path) => {
  const response = await fetch(new URL(path, document.baseURI));
  if (!response.ok) throw new Error(`catalog data ${response.status}`);
  return response.text();
};

function entriesOf(core: Core, text: string, expected: number, toEntry: (row: CatalogRow) => PaletteEntry): PaletteEntry[] {
  const rows: unknown = JSON.parse(text);
  if (!Array.isArray(rows)) throw new InvalidCatalogError();
  const entries = rows.map((row: CatalogRow) => core.validateThreadColor(toEntry(row)));
  const identities = new Set(entries.map((e) => core.colorIdentityKey(e)));
  if (identities.size !== entries.length || entries.length !== expected) throw new InvalidCatalogError();
  return entries;
}

export function createCatalogLoader(core: Core, read: ReadDataFile = fetchDataFile, registry: readonly CatalogEntry[] = CATALOG_REGISTRY): CatalogLoader {
  const loads = new Map<string, Promise<readonly PaletteEntry[]>>();
  return {
    loadCatalog(id) {
      const catalog = approvedCatalog(id, registry);
      if (!catalog) return Promise.reject(new CatalogNotClearedError());
      let load = loads.get(id);
      if (!load) {
        load = read(catalog.dataFile).then((text) => entriesOf(core, text, catalog.count, (row) => catalogPaletteEntry(catalog, row)));
        loads.set(id, load);
      }
      return load.then((entries) => structuredClone(entries) as PaletteEntry[]);
    },
  };
}

let pageLoader: CatalogLoader | null = null;

/** The page's one loader, made on first use. */
export function pageCatalogLoader(core: Core): CatalogLoader {
  pageLoader ??= createCatalogLoader(core);
  return pageLoader;
}
