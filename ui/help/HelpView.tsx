import { useEffect } from 'react';
// The manual shares the settings store with the editor; loading this view
// reads the settings before it renders.
import '../model/settings/settings-store';
import { translate } from '../messages/i18n';
import './help.css';

/**
 * The manual. Without `onClose` (window "help") it has no Close button; with
 * it (the manual inside the main window) it closes by button or Escape.
 */
export function HelpView({ onClose }: { onClose?: () => void }) {
  useEffect(() => {
    if (!onClose) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !document.querySelector('.modal-backdrop')) onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  return (
    <section className="help-view" aria-label={translate('help.menu')}>
      <header className="window-bar">
        <strong>{translate('help.windowTitle')}</strong>
        {onClose && (
          <button type="button" className="btn" onClick={onClose}>
            {translate('common.close')}
          </button>
        )}
      </header>
    </section>
  );
}
