import { ModalShell } from '../../controls/ModalShell';
import type { ExportQuestion } from '../../window/export-questions';
import { translate } from '../../messages/i18n';
import './export-question.css';

/** The question an export asks before it writes a design larger than its hoop. Closing the dialog answers no. */
export function ExportQuestionDialog({ question, onAnswer }: { question: ExportQuestion; onAnswer: (go: boolean) => void }) {
  return (
    <ModalShell title={translate('export.confirmTitle')} onClose={() => onAnswer(false)}>
      <div className="export-question">
        <p>{translate('export.confirmBody', { hoop: question.hoop })}</p>
        <footer className="modal-actions">
          <button type="button" className="btn" onClick={() => onAnswer(false)}>
            {translate('common.cancel')}
          </button>
          <button type="button" className="btn btn-warning" onClick={() => onAnswer(true)}>
            {translate('export.confirmGo')}
          </button>
        </footer>
      </div>
    </ModalShell>
  );
}
