import { type ReactNode, useLayoutEffect, useRef } from 'react';
import { isTouchPrimary } from '../host/platform';
import { translate } from '../messages/i18n';
import { Icon } from './icons';
import { handleModalKey, initialFocusTarget, pushModal, removeModal } from './modal-stack';
import { TouchConfirmButton } from './TouchConfirmButton';
import './modal-shell.css';

export interface ModalProps {
  title: string;
  onClose: () => void;
  /** CSS width, 460 px when not given. */
  width?: number | string;
  footer?: ReactNode;
  /** False for a modal that only its own buttons end: no close button, Escape and the backdrop do nothing. */
  dismissible?: boolean;
  /** Closing waits, for example while the dialog's work finishes. */
  closeDisabled?: boolean;
  closeOnBackdrop?: boolean;
  children: ReactNode;
  /** A second column beside the dialog, such as a preview. */
  sidecar?: ReactNode;
  className?: string;
}

/** A dialog over the window: holds the focus while it is the topmost, gives it back when it closes. */
export function ModalShell(props: ModalProps) {
  const { title, onClose, width = 460, footer, dismissible = true, closeDisabled = false, closeOnBackdrop = true } = props;
  const dialogRef = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  latest.current = props;

  useLayoutEffect(() => {
    const token = {};
    const dialog = dialogRef.current;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    pushModal(token);
    if (dialog && !dialog.contains(document.activeElement)) initialFocusTarget(dialog, isTouchPrimary()).focus();

    const onKey = (event: KeyboardEvent) => {
      if (!dialog) return;
      const { dismissible: canDismiss = true, closeDisabled: waiting = false, onClose: close } = latest.current;
      handleModalKey(token, dialog, event, { dismissible: canDismiss, closeDisabled: waiting, onClose: close });
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      removeModal(token);
      if (previous?.isConnected) previous.focus();
    };
  }, []);

  const closable = dismissible && !closeDisabled;
  const dialogProps = { ref: dialogRef, role: 'dialog', 'aria-modal': true, 'aria-label': title, tabIndex: -1, style: { width } } as const;
  const contents = (
    <div className="modal-contents">
      <header className="modal-header">
        <h2 className="modal-title">{title}</h2>
        <TouchConfirmButton />
        {dismissible && (
          <button
            type="button"
            className="btn btn-icon modal-close"
            title={translate('common.close')}
            aria-label={translate('common.close')}
            disabled={closeDisabled}
            onClick={onClose}
          >
            <Icon name="cancel" />
          </button>
        )}
      </header>
      <div className="modal-body">{props.children}</div>
      {footer && <footer className="modal-footer">{footer}</footer>}
    </div>
  );
  const extra = props.className ? ` ${props.className}` : '';
  return (
    <div
      className="modal-backdrop"
      onPointerDown={(event) => {
        if (event.target === event.currentTarget && closable && closeOnBackdrop) onClose();
      }}
    >
      {props.sidecar ? (
        <div className={`modal-shell${extra}`} {...dialogProps}>
          <aside className="modal-sidecar">{props.sidecar}</aside>
          <div className="modal modal-primary">{contents}</div>
        </div>
      ) : (
        <div className={`modal${extra}`} {...dialogProps}>
          {contents}
        </div>
      )}
    </div>
  );
}

export interface ConfirmDialogProps {
  title: string;
  body: ReactNode;
  confirmLabel: string;
  danger?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({ title, body, confirmLabel, danger = false, onConfirm, onCancel }: ConfirmDialogProps) {
  return (
    <ModalShell
      title={title}
      onClose={onCancel}
      width={400}
      footer={
        <>
          <button type="button" className="btn" onClick={onCancel}>
            {translate('common.cancel')}
          </button>
          <button type="button" className={danger ? 'btn btn-danger' : 'btn btn-warn'} onClick={onConfirm}>
            {confirmLabel}
          </button>
        </>
      }
    >
      <p className="dialog-text">{body}</p>
    </ModalShell>
  );
}

interface CancelFooterProps {
  onCancel: () => void;
  /** The primary button's text; it stands right of Cancel. */
  label: string;
  onPrimary: () => void;
  disabled?: boolean;
  /** While the dialog works, Cancel waits too. */
  busy?: boolean;
}

/** The footer most dialogs end with: Cancel, then their one primary button. */
export function CancelFooter({ onCancel, label, onPrimary, disabled = false, busy = false }: CancelFooterProps) {
  return (
    <>
      <span className="spacer" />
      <button type="button" className="btn" disabled={busy} onClick={onCancel}>
        {translate('common.cancel')}
      </button>
      <button type="button" className="btn btn-primary" disabled={disabled || busy} onClick={onPrimary}>
        {label}
      </button>
    </>
  );
}
