// The add tile of a palette: threads from a catalogue, or a free colour from
// the program's own colour picker. It hands over the chosen entries; the
// caller merges them.
import { useState } from 'react';
import { ColourButton, ColourButtonRole } from '../../controls/colour-picker/ColourButton';
import type { ColourPickerStores } from '../../controls/colour-picker/ColourPicker';
import type { Core } from '../../engine/core';
import { translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { pageCatalogLoader } from '../threads/catalog-loader';
import { ThreadCatalogDialog } from '../threads/ThreadCatalogDialog';

interface Props {
  readonly core: Core;
  onAdd(entries: readonly PaletteEntry[]): void;
  readonly stores?: ColourPickerStores;
}

export function AddColorTile({ core, onAdd, stores }: Props) {
  const [catalog, setCatalog] = useState(false);
  return (
    <div className="design-palette-add-tile">
      <button type="button" className="btn design-palette-add" onClick={() => setCatalog(true)}>
        {translate('threads.addThread')}
      </button>
      <ColourButton
        value={null}
        role={ColourButtonRole.Add}
        title={translate('threads.addColor')}
        text={translate('threads.addColor')}
        className="design-palette-free"
        stores={stores}
        onChange={(hex) => onAdd([{ id: core.randomUuid(), name: hex, hex }])}
      />
      {catalog && (
        <ThreadCatalogDialog
          core={core}
          loader={pageCatalogLoader(core)}
          onClose={() => setCatalog(false)}
          onAdd={(entries) => {
            setCatalog(false);
            onAdd(entries);
          }}
        />
      )}
    </div>
  );
}
