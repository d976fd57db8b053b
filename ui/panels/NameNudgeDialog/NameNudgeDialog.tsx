import { useState } from 'react';
import { ModalShell } from '../../controls/ModalShell';
import { translate } from '../../messages/i18n';

/** Asks for a design's name before its first save; closing the dialog counts as Skip. */
export function NameNudgeDialog({ onApply, onSkip }: { onApply: (name: string) => void; onSkip: () => void }) {
  const [name, setName] = useState('');
  const trimmed = name.trim();
  return (
    <ModalShell title={translate('nameNudge.title')} onClose={onSkip}>
      <form
        className="name-nudge"
        onSubmit={(event) => {
          event.preventDefault();
          if (trimmed === '') onSkip();
          else onApply(trimmed);
        }}
      >
        <p>{translate('nameNudge.body')}</p>
        <input
          autoFocus
          className="field"
          value={name}
          placeholder={translate('nameNudge.placeholder')}
          aria-label={translate('nameNudge.placeholder')}
          onChange={(event) => setName(event.target.value)}
        />
        <footer className="modal-actions">
          <button type="button" className="btn" onClick={onSkip}>
            {translate('nameNudge.skip')}
          </button>
          <button type="submit" className="btn btn-primary" disabled={trimmed === ''}>
            {translate('nameNudge.apply')}
          </button>
        </footer>
      </form>
    </ModalShell>
  );
}
