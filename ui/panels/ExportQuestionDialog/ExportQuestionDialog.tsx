import { ModalShell } from '../../controls/ModalShell';
import type { ExportQuestion } from '../../window/export-questions';
import { translate } from '../../messages/i18n';
import './export-question.css';

/**
 * The questions an export asks before it writes: a design larger than its
 * hoop, and machine stops in a JEF file. Closing the dialog answers no.
 */
export function ExportQuestionDialog({ question, onAnswer }: { question: ExportQuestion; onAnswer: (go: boolean) => void }) {
  const oversize = question.kind === 'oversize';
  const title = translate(oversize ? 'export.confirmTitle' : 'jefNotice.title');
  return (
    <ModalShell title={title} onClose={() => onAnswer(false)}>
      <div className="export-question">
        {oversize ? (
          <p>{translate('export.confirmBody', { hoop: question.hoop })}</p>
        ) : (
          <>
            <p>{translate('jefNotice.body')}</p>
            <p>
              <strong>{translate('jefNotice.setting')}</strong>
            </p>
            <p>{translate('jefNotice.path')}</p>
          </>
        )}
        <footer className="modal-actions">
          <button type="button" className="btn" onClick={() => onAnswer(false)}>
            {translate('common.cancel')}
          </button>
          <button type="button" className={oversize ? 'btn btn-warning' : 'btn btn-primary'} onClick={() => onAnswer(true)}>
            {translate(oversize ? 'export.confirmGo' : 'jefNotice.export')}
          </button>
        </footer>
      </div>
    </ModalShell>
  );
}
