// The default palette as a grid of cards; the selected card offers replace
// and remove, with the same bounds as the design's rows. No default colour
// counts as used.
import { useState } from 'react';
import { translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { type ColorAction, paletteRowLabel, rowActions } from './palette-rows';

interface Props {
  readonly entries: readonly PaletteEntry[];
  onAction(action: ColorAction, entry: PaletteEntry): void;
}

export function DefaultPaletteCards({ entries, onAction }: Props) {
  const [selected, setSelected] = useState<string | null>(null);
  return (
    <ul className="palette-card-grid" aria-label={translate('settings.defaultPalette')}>
      {entries.map((entry) => {
        const { label, thread } = paletteRowLabel(entry);
        const chosen = selected === entry.id;
        return (
          <li key={entry.id} data-color-id={entry.id}>
            <div className={`design-palette-card${chosen ? ' is-chosen' : ''}`}>
              <button type="button" className="palette-card-pick" aria-pressed={chosen} onClick={() => setSelected(chosen ? null : entry.id)}>
                <span className="design-palette-chip" style={{ background: entry.hex }} />
                <span>{label}</span>
                {thread && <small>{thread}</small>}
              </button>
              {chosen && (
                <div className="palette-card-actions">
                  {rowActions(entries.length, entries.length >= 2).map(({ action, enabled }) => (
                    <button key={action} type="button" className={action === 'remove' ? 'btn btn-danger' : 'btn'} disabled={!enabled} onClick={() => onAction(action, entry)}>
                      {translate(action === 'replace' ? 'threads.replace' : 'threads.remove')}
                    </button>
                  ))}
                </div>
              )}
            </div>
          </li>
        );
      })}
    </ul>
  );
}
