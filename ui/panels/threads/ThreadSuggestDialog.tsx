// Proposing, for every colour a design uses, the nearest threads of a chart
// or of the design's own palette, and taking the chosen ones.
import { useMemo, useState } from 'react';
import { ModalShell } from '../../controls/ModalShell';
import type { Core } from '../../engine/core';
import { translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import type { Project } from '../../model/project';
import { approvedCatalogs } from '../../model/thread-catalogs';
import type { CatalogLoader } from './catalog-loader';
import { type SuggestionChoice, usedPaletteColors } from './suggest-apply';
import { ThreadCard, useCatalog } from './ThreadCatalogDialog';
import { swatchTextColor } from './thread-query';
import './threads.css';

const OWN_PALETTE = 'palette';

interface Props {
  core: Core;
  loader: CatalogLoader;
  project: Project;
  onApply(choices: SuggestionChoice[]): void;
  onClose(): void;
}

export function ThreadSuggestDialog({ core, loader, project, onApply, onClose }: Props) {
  const catalogs = approvedCatalogs();
  const [source, setSource] = useState(OWN_PALETTE);
  const [chosen, setChosen] = useState<Readonly<Record<string, PaletteEntry | null>>>({});
  const load = useCatalog(loader, source === OWN_PALETTE ? null : source);
  const used = useMemo(() => usedPaletteColors(core, project), [core, project]);
  const loading = source !== OWN_PALETTE && load.state === 'loading';
  const failed = source !== OWN_PALETTE && load.state === 'failed';
  const candidates = source === OWN_PALETTE ? project.palette : load.state === 'ready' ? load.entries : null;
  const suggestions = useMemo(() => {
    if (!candidates) return [];
    return core.threadSuggestionsFor(used, candidates).map((list) => list.map((i) => candidates[i]!));
  }, [core, used, candidates]);
  const choices: SuggestionChoice[] = used.flatMap((colour) => {
    const to = chosen[colour.id];
    return to ? [{ from: colour.id, to }] : [];
  });

  const switchSource = (next: string) => {
    setSource(next);
    setChosen({});
  };

  return (
    <ModalShell
      title={translate('threads.suggest')}
      width={780}
      onClose={onClose}
      className="thread-suggest-dialog"
      footer={
        <>
          <button type="button" className="btn" onClick={onClose}>
            {translate('common.cancel')}
          </button>
          <button type="button" className="btn btn-primary" disabled={loading || choices.length === 0} onClick={() => onApply(choices)}>
            {translate('common.apply')}
          </button>
        </>
      }
    >
      <label className="thread-suggest-source">
        {translate('threads.matchSource')}{' '}
        <select value={source} onChange={(e) => switchSource(e.target.value)}>
          <option value={OWN_PALETTE}>{translate('threads.palette')}</option>
          {catalogs.map((c) => (
            <option key={c.id} value={c.id}>
              {c.manufacturer} · {c.series}
            </option>
          ))}
        </select>
      </label>
      <p className="hint">{translate('threads.matchHelp')}</p>
      {loading && <p className="thread-catalog-state">{translate('threads.loading')}</p>}
      {failed && <p className="thread-catalog-state dialog-alert">{translate('threads.loadFailed')}</p>}
      {candidates && (
        <div className="thread-suggest-groups">
          {used.map((colour, i) => (
            <div key={colour.id} className="thread-suggest-group" role="radiogroup" aria-label={colour.name || colour.hex} data-color-id={colour.id}>
              <span className="thread-suggest-own">
                <span className="thread-suggest-chip" style={{ background: colour.hex }} />
                {colour.name || colour.hex}
              </span>
              <div className="thread-suggest-choices">
                <button
                  type="button"
                  role="radio"
                  aria-checked={!chosen[colour.id]}
                  className={`thread-card${chosen[colour.id] ? '' : ' is-chosen'}`}
                  style={{ background: colour.hex, color: swatchTextColor(core, colour.hex) }}
                  onClick={() => setChosen((before) => ({ ...before, [colour.id]: null }))}
                >
                  <strong>{translate('threads.keep')}</strong>
                </button>
                {(suggestions[i] ?? []).map((entry) => (
                  <ThreadCard key={entry.id} core={core} entry={entry} chosen={chosen[colour.id]?.id === entry.id} onToggle={() => setChosen((before) => ({ ...before, [colour.id]: entry }))} />
                ))}
              </div>
            </div>
          ))}
        </div>
      )}
    </ModalShell>
  );
}
