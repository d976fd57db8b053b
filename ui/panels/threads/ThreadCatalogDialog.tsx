// Browsing an approved thread chart and handing the chosen threads to the
// caller: manufacturer and series, search, colour or number order.
import { useEffect, useMemo, useState } from 'react';
import { ModalShell } from '../../controls/ModalShell';
import type { Core } from '../../engine/core';
import { translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { approvedCatalog, approvedCatalogs } from '../../model/thread-catalogs';
import type { CatalogLoader } from './catalog-loader';
import { type ThreadSort, filterThreads, sortThreads, swatchTextColor } from './thread-query';
import './threads.css';

type Load = { readonly state: 'loading' } | { readonly state: 'failed' } | { readonly state: 'ready'; readonly entries: readonly PaletteEntry[] };

const FIRST_CATALOG = 'isacord-40';
const ALL = '';

/** The chart's entries as they load (none asked for with a null id); a switch while one loads drops the older answer. */
export function useCatalog(loader: CatalogLoader, id: string | null): Load {
  const [load, setLoad] = useState<Load>({ state: 'loading' });
  useEffect(() => {
    let current = true;
    setLoad({ state: 'loading' });
    if (id === null) return;
    loader.loadCatalog(id).then(
      (entries) => current && setLoad({ state: 'ready', entries }),
      () => current && setLoad({ state: 'failed' }),
    );
    return () => {
      current = false;
    };
  }, [loader, id]);
  return load;
}

export function ThreadCatalogDialog({ core, loader, onAdd, onClose }: { core: Core; loader: CatalogLoader; onAdd(entries: PaletteEntry[]): void; onClose(): void }) {
  const catalogs = approvedCatalogs();
  const manufacturers = [...new Set(catalogs.map((c) => c.manufacturer))];
  const [manufacturer, setManufacturer] = useState(ALL);
  const [catalogId, setCatalogId] = useState(FIRST_CATALOG);
  const [query, setQuery] = useState('');
  const [order, setOrder] = useState<ThreadSort>('color');
  const [chosen, setChosen] = useState<ReadonlyMap<string, PaletteEntry>>(new Map());
  const load = useCatalog(loader, catalogId);
  const catalog = approvedCatalog(catalogId)!;
  const series = catalogs.filter((c) => manufacturer === ALL || c.manufacturer === manufacturer);
  const shown = useMemo(() => (load.state === 'ready' ? sortThreads(core, filterThreads(core, load.entries, query), order) : []), [core, load, query, order]);

  const chooseManufacturer = (next: string) => {
    setManufacturer(next);
    const first = catalogs.find((c) => next === ALL || c.manufacturer === next);
    if (first) setCatalogId(first.id);
  };
  // From the state React holds, so that quick clicks before a render all count.
  const toggle = (entry: PaletteEntry) =>
    setChosen((before) => {
      const next = new Map(before);
      if (next.has(entry.id)) next.delete(entry.id);
      else next.set(entry.id, entry);
      return next;
    });

  return (
    <ModalShell
      title={translate('threads.catalog')}
      width={1120}
      onClose={onClose}
      className="thread-catalog-dialog"
      footer={
        <>
          <button type="button" className="btn" onClick={onClose}>
            {translate('common.cancel')}
          </button>
          <button type="button" className="btn btn-primary" disabled={chosen.size === 0} onClick={() => onAdd([...chosen.values()])}>
            {translate('threads.addSelected', { n: chosen.size })}
          </button>
        </>
      }
    >
      <div className="thread-catalog-filters">
        <label>
          {translate('threads.manufacturer')}
          <select value={manufacturer} onChange={(e) => chooseManufacturer(e.target.value)}>
            <option value={ALL}>{translate('threads.all')}</option>
            {manufacturers.map((m) => (
              <option key={m} value={m}>
                {m}
              </option>
            ))}
          </select>
        </label>
        <label>
          {translate('threads.series')}
          <select value={catalogId} onChange={(e) => setCatalogId(e.target.value)}>
            {series.map((c) => (
              <option key={c.id} value={c.id}>
                {c.series}
              </option>
            ))}
          </select>
        </label>
        <label className="thread-catalog-search">
          {translate('threads.search')}
          <input type="search" value={query} onChange={(e) => setQuery(e.target.value)} />
        </label>
        <label>
          {translate('threads.sort')}
          <select value={order} onChange={(e) => setOrder(e.target.value as ThreadSort)}>
            <option value="color">{translate('threads.sortColor')}</option>
            <option value="number">{translate('threads.sortNumber')}</option>
          </select>
        </label>
      </div>
      <p className="hint">{translate('threads.approximation')}</p>
      <p className="thread-catalog-facts">
        <span>{translate('threads.subset', { n: catalog.count })}</span>
        <span>
          {catalog.manufacturer} · {catalog.series}
        </span>
      </p>
      {load.state === 'loading' && <p className="thread-catalog-state">{translate('threads.loading')}</p>}
      {load.state === 'failed' && <p className="thread-catalog-state dialog-alert">{translate('threads.loadFailed')}</p>}
      {load.state === 'ready' && shown.length === 0 && <p className="thread-catalog-state">{translate('threads.noMatches')}</p>}
      {shown.length > 0 && (
        <div className="thread-cards" role="group" aria-label={translate('threads.catalog')}>
          {shown.map((entry) => (
            <ThreadCard key={entry.id} core={core} entry={entry} chosen={chosen.has(entry.id)} onToggle={() => toggle(entry)} />
          ))}
        </div>
      )}
    </ModalShell>
  );
}

export function ThreadCard({ core, entry, chosen, onToggle }: { core: Core; entry: PaletteEntry; chosen: boolean; onToggle(): void }) {
  return (
    <button
      type="button"
      className={`thread-card${chosen ? ' is-chosen' : ''}`}
      aria-pressed={chosen}
      data-thread-id={entry.id}
      style={{ background: entry.hex, color: swatchTextColor(core, entry.hex) }}
      onClick={onToggle}
    >
      <strong>{entry.thread?.code}</strong>
      {entry.name && <span>{entry.name}</span>}
    </button>
  );
}
