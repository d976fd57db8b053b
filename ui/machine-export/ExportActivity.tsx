import { createPortal } from 'react-dom';
import { useStore } from 'zustand';
import { translate } from '../messages/i18n';
import { useShellContext } from '../window/shell-context';
import './export-activity.css';

/** The progress notice of a running export, on the document body outside the window's layout. */
export function ExportActivity() {
  const phase = useStore(useShellContext().exportPhase, (state) => state.phase);
  if (phase === null) return null;
  return createPortal(
    <div className="export-activity" role="status" aria-live="polite" aria-atomic="true">
      <span className="export-activity-spinner" aria-hidden="true" />
      {translate(phase === 'writing' ? 'export.progress.writing' : 'export.progress.preparing')}
    </div>,
    document.body,
  );
}
