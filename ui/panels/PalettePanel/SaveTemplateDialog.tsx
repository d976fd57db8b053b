// Saving the design's palette as a new template under a name.
import { useState } from 'react';
import { ModalShell } from '../../controls/ModalShell';
import { translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { useShellContext } from '../../window/shell-context';
import { MAX_TEMPLATE_NAME, savePaletteTemplate, templateColors } from './palette-templates';

export function SaveTemplateDialog({ palette, onClose }: { palette: readonly PaletteEntry[]; onClose(): void }) {
  const { core, notify } = useShellContext();
  const [name, setName] = useState('');
  const save = () => {
    try {
      savePaletteTemplate(core, { id: core.randomUuid(), name: name.trim(), colors: templateColors(palette) }, null);
      onClose();
    } catch {
      notify('err', translate('threads.saveFailed'));
    }
  };
  return (
    <ModalShell
      title={translate('threads.saveTemplate')}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="btn" onClick={onClose}>
            {translate('common.cancel')}
          </button>
          <button type="button" className="btn btn-primary" disabled={name.trim() === ''} onClick={save}>
            {translate('threads.storeTemplate')}
          </button>
        </>
      }
    >
      <label className="palette-name-field">
        {translate('threads.name')}
        <input
          type="text"
          maxLength={MAX_TEMPLATE_NAME}
          value={name}
          autoFocus
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && name.trim() !== '') save();
          }}
        />
      </label>
    </ModalShell>
  );
}
