// The window's notice before machine stops go into a JEF file, shown while
// the notice waits for an answer. Every way of closing it other than its two
// export buttons cancels the export.
import { useStore } from 'zustand';
import { ModalShell } from '../../controls/ModalShell';
import { translate } from '../../messages/i18n';
import type { JefStopGate } from '../../window/export-questions';
import './jef-stop-notice.css';

export function JefStopNoticeDialog({ notice }: { notice: JefStopGate }) {
  const open = useStore(notice, (s) => s.open);
  if (!open) return null;
  const answer = (proceed: boolean, neverAgain = false) => notice.getState().dismiss(proceed, neverAgain);
  return (
    <ModalShell
      title={translate('jefNotice.title')}
      width={500}
      closeOnBackdrop={false}
      onClose={() => answer(false)}
      className="jef-stop-notice"
      footer={
        <>
          <button type="button" className="btn" onClick={() => answer(false)}>
            {translate('common.cancel')}
          </button>
          <button type="button" className="btn" onClick={() => answer(true, true)}>
            {translate('jefNotice.never')}
          </button>
          <button type="button" className="btn btn-primary" onClick={() => answer(true)}>
            {translate('jefNotice.export')}
          </button>
        </>
      }
    >
      <p className="dialog-text">{translate('jefNotice.body')}</p>
      <p className="dialog-text">
        <strong>{translate('jefNotice.setting')}</strong>
      </p>
      <p className="dialog-text">{translate('jefNotice.path')}</p>
    </ModalShell>
  );
}
