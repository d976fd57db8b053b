// The colours tab: the default palette of new designs and the palette templates.
import { translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { type PaletteEntry as StoredEntry, type ResetGroup, settingsStore } from '../../model/settings/settings-store';
import { PalettePanel } from '../PalettePanel/PalettePanel';
import { lockedPalette } from './palette-defaults';
import { ResetButton, Section } from './settings-controls';

const NONE_USED: ReadonlySet<string> = new Set();

// The settings keep their palette in a looser record type; the entries are the same records.
const asEntries = (stored: readonly StoredEntry[]) => stored as unknown as readonly PaletteEntry[];
const asStored = (entries: readonly PaletteEntry[]) => entries as unknown as readonly StoredEntry[];

export function ColorsTab({ onReset }: { onReset: (group: ResetGroup) => void }) {
  const s = settingsStore();
  return (
    <>
      <Section heading={translate('settings.defaultPalette')}>
        <PalettePanel palette={asEntries(s.defaultPalette)} usedIds={NONE_USED} context="defaults" apply={(next) => s.set('defaultPalette', lockedPalette(asStored(next)))} />
      </Section>
      <ResetButton label="settings.paletteReset" group="colors" onAsk={onReset} />
    </>
  );
}
