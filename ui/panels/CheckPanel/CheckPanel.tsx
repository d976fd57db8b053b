// The design check panel: the findings of the active design tab's checks,
// each a button that selects its object and pings its spot on the canvas;
// while shown, the canvas may colour the thread density.
import { useEffect } from 'react';
import { useStore } from 'zustand';
import { SwitchField } from '../../controls/Switch';
import { FailurePanel } from '../../canvas/FailurePanel';
import { translate, translateDynamic } from '../../messages/i18n';
import type { CheckMessage } from '../../model/plan';
import { checksOfTab } from '../../preview/design-checks';
import { useShellContext } from '../../window/shell-context';
import './check-panel.css';

/** The findings of a tab's design checks: none while they run. */
export function useDesignChecks(tab: string): readonly CheckMessage[] | null {
  return useStore(useShellContext().checks, (s) => checksOfTab(s, tab));
}

export function CheckPanel() {
  const { editor, failures, heat } = useShellContext();
  const tab = useStore(editor, (s) => s.activeTabId);
  const result = useDesignChecks(tab);
  const showHeat = useStore(heat, (s) => s.showHeat);
  const failed = useStore(failures, (s) => s.failed.has(`${tab}|check`));

  useEffect(() => {
    heat.getState().setPanelOpen(true);
    return () => heat.getState().setPanelOpen(false);
  }, [heat]);

  const pick = (message: CheckMessage) => {
    editor.getState().setSelection([message.objectId]);
    heat.getState().flashAt(message.at);
  };

  return (
    <div className="check-panel">
      <SwitchField
        label={translate('check.showHeat')}
        info={translate('check.showHeatHint')}
        checked={showHeat}
        onChange={(on) => heat.getState().setShowHeat(on)}
      />
      {failed ? (
        <FailurePanel editor={editor} failures={failures} />
      ) : result === null ? (
        <p className="check-status">{translate('check.running')}</p>
      ) : result.length === 0 ? (
        <p className="check-status is-clear">{translate('check.none')}</p>
      ) : (
        <ul className="check-list">
          {result.map((message, i) => (
            <li key={i}>
              <button type="button" className={`problem problem-${message.severity}`} onClick={() => pick(message)}>
                {translateDynamic(message.messageKey, message.messageParams)}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
