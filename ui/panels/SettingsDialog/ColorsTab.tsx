// The colours tab: the default palette of new designs.
import { translate } from '../../messages/i18n';
import { randomUuid } from '../../host/page-helpers';
import { type ResetGroup, settingsStore } from '../../model/settings/settings-store';
import { withEntry, withNewEntry, withoutEntry } from './palette-defaults';
import { ResetButton, Section } from './settings-controls';

const NEW_COLOUR = '#808080';

export function ColorsTab({ onReset }: { onReset: (group: ResetGroup) => void }) {
  const s = settingsStore();
  const palette = s.defaultPalette;
  const store = (next: ReturnType<typeof withEntry> | null) => next && s.set('defaultPalette', next);
  return (
    <>
      <Section heading={translate('settings.defaultPalette')}>
        <ul className="settings-palette">
          {palette.map((entry, index) => (
            <li key={`${entry.id}:${entry.name}`} className="settings-palette-row" data-color-id={entry.id}>
              <input type="color" className="settings-palette-chip" aria-label={`${entry.name}: ${entry.hex}`} value={entry.hex} onChange={(event) => store(withEntry(palette, index, { hex: event.target.value }))} />
              <input
                type="text"
                className="settings-palette-name"
                aria-label={translate('threads.name')}
                defaultValue={entry.name}
                onBlur={(event) => {
                  const name = event.target.value.trim();
                  if (name && name !== entry.name) store(withEntry(palette, index, { name }));
                }}
              />
              {palette.length > 1 && (
                <button type="button" className="btn btn-icon" title={translate('threads.remove')} aria-label={translate('threads.remove')} onClick={() => store(withoutEntry(palette, index))}>
                  ×
                </button>
              )}
            </li>
          ))}
        </ul>
        <div className="settings-actions">
          <button type="button" className="btn" onClick={() => store(withNewEntry(palette, randomUuid(), NEW_COLOUR))}>
            {translate('threads.addColor')}
          </button>
        </div>
      </Section>
      <ResetButton label="settings.paletteReset" group="colors" onAsk={onReset} />
    </>
  );
}
