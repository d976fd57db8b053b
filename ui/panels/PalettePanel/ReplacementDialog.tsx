// Choosing the colour that takes over from one that is removed or replaced.
import { useState } from 'react';
import { ModalShell } from '../../controls/ModalShell';
import { type MessageKey, translate } from '../../messages/i18n';
import type { PaletteEntry } from '../../model/palette';
import { type ColorAction, paletteRowLabel } from './palette-rows';

export interface PendingChange {
  readonly action: ColorAction;
  readonly entry: PaletteEntry;
}

interface Props {
  readonly pending: PendingChange;
  /** The other colours, in the order the panel shows them. */
  readonly choices: readonly PaletteEntry[];
  readonly help: MessageKey;
  onClose(): void;
  onApply(id: string): void;
}

export function ReplacementDialog({ pending, choices, help, onClose, onApply }: Props) {
  const [chosen, setChosen] = useState<string | null>(null);
  const removing = pending.action === 'remove';
  return (
    <ModalShell
      title={translate(removing ? 'threads.remove' : 'threads.replace')}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="btn" onClick={onClose}>
            {translate('common.cancel')}
          </button>
          <button type="button" className="btn btn-primary" disabled={chosen === null} onClick={() => chosen && onApply(chosen)}>
            {translate(removing ? 'threads.remove' : 'common.apply')}
          </button>
        </>
      }
    >
      <p className="hint">{translate(help)}</p>
      <div className="design-palette-cards" role="radiogroup" aria-label={translate('threads.replacement')}>
        {choices
          .filter((p) => p.id !== pending.entry.id)
          .map((entry) => {
            const { label, thread } = paletteRowLabel(entry);
            return (
              <button
                key={entry.id}
                type="button"
                role="radio"
                aria-checked={chosen === entry.id}
                className={`design-palette-card${chosen === entry.id ? ' is-chosen' : ''}`}
                onClick={() => setChosen(entry.id)}
              >
                <span className="design-palette-chip" style={{ background: entry.hex }} />
                <span>{label}</span>
                {thread && <small>{thread}</small>}
              </button>
            );
          })}
      </div>
    </ModalShell>
  );
}
