import { type ReactNode, useEffect } from 'react';
import { translate } from '../messages/i18n';
import './modal-shell.css';

/** A dialog over the window: Escape and the Close button close it. */
export function ModalShell({ title, onClose, children }: { title: string; onClose: () => void; children: ReactNode }) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  return (
    <div className="modal-backdrop">
      <section className="modal" role="dialog" aria-modal="true" aria-label={title}>
        <header className="modal-head">
          <h2>{title}</h2>
          <button type="button" className="btn" onClick={onClose}>
            {translate('common.close')}
          </button>
        </header>
        {children}
      </section>
    </div>
  );
}
