import { useEffect, useState } from 'react';
import { useStore } from 'zustand';
import { FailurePanel } from '../../canvas/FailurePanel';
import { calcFailureStore } from '../../canvas/calc-failures';
import { formatInteger, translate } from '../../messages/i18n';
import { useShellContext } from '../../shell/shell-context';

/** The compile notice shows only after this long, so quick compiles do not flicker. */
const COMPILING_SHOWN_AFTER_MS = 500;

/**
 * What the preview and film panels need of the plan store: shown once, they
 * arm it, so the active design's plan is compiled from then on; until the
 * stitch picture stands here, the panel tells the state of that plan.
 */
export function PreviewPanel() {
  const { editor, view, plans } = useShellContext();
  useEffect(() => plans.getState().arm(), [plans]);
  const tabId = useStore(editor, (s) => s.activeTabId);
  const liveCalc = useStore(view, (s) => s.liveCalc);
  const compiling = useStore(plans, (s) => s.compiling);
  const error = useStore(plans, (s) => s.error);
  const plan = useStore(plans, (s) => (s.planTabId === tabId ? s.plan : null));
  const [compilingShown, setCompilingShown] = useState(false);
  useEffect(() => {
    if (!compiling) return setCompilingShown(false);
    const timer = setTimeout(() => setCompilingShown(true), COMPILING_SHOWN_AFTER_MS);
    return () => clearTimeout(timer);
  }, [compiling]);

  return (
    <div className="preview-panel panel-section">
      {!liveCalc && <p className="hint">{translate('preview.calcPaused')}</p>}
      {liveCalc && compilingShown && <p className="hint" role="status">{translate('preview.compiling')}</p>}
      {liveCalc && error && <FailurePanel editor={editor} failures={calcFailureStore} />}
      {plan && plan.stitches.length === 0 && <p className="hint">{translate('preview.empty')}</p>}
      {plan && plan.stitches.length > 0 && (
        <p>
          {translate('preview.stats.stitches')}: {formatInteger(plan.stats.stitchCount)}
        </p>
      )}
    </div>
  );
}
