// Explains a failed stitch calculation: which object, at which step, and
// why, with a way to select the object and to try again.
import { useStore } from 'zustand';
import type { EditorStore } from '../editor/store/editor-store';
import { translate, translateDynamic } from '../messages/i18n';
import type { Diagnostic } from '../model/plan';
import type { Project } from '../model/project';
import { type CalcFailureStore, failuresOfTab } from '../preview/calc-failures';

export interface FailureEntry {
  readonly diagnostic: Diagnostic;
  readonly messageKey?: string;
  readonly stage?: string;
}

export function failureObjectName(project: Project, diagnostic: Diagnostic): string {
  const index = diagnostic.objectId ? project.objects.findIndex((o) => o.id === diagnostic.objectId) : -1;
  if (index >= 0) return project.objects[index]!.name || translate('compute.numberedObject', { n: index + 1 });
  return diagnostic.objectName || translate('compute.noObject');
}

export function failureReason(entry: FailureEntry, fallback?: string): string {
  const key = entry.messageKey ?? entry.diagnostic.messageKey;
  if (!key) return fallback ?? translate('compute.reasonUnknown');
  if (key === 'fonts.missing' && !entry.diagnostic.messageParams) return translate('compute.missingCharacters');
  const text = translateDynamic(key, entry.diagnostic.messageParams);
  return text === key ? translate('compute.reasonUnknown') : text;
}

export function FailurePanel({ editor, failures, allowRetry = true }: { editor: EditorStore; failures: CalcFailureStore; allowRetry?: boolean }) {
  const tabId = useStore(editor, (s) => s.activeTabId);
  const project = useStore(editor, (s) => s.project);
  const state = useStore(failures);
  const entries = failuresOfTab(state, tabId);
  if (entries.length === 0) return null;
  return (
    <div className="ss-failure-panel" role="alert">
      <strong className="ss-failure-title">{translate('compute.failed')}</strong>
      <ul>
        {entries.map((entry, i) => {
          const objectId = entry.diagnostic.objectId;
          const known = objectId !== undefined && project.objects.some((o) => o.id === objectId);
          return (
            <li key={i} className="ss-failure-entry">
              <span className="ss-failure-object">{failureObjectName(project, entry.diagnostic)}</span>
              {entry.stage && (
                <span className="ss-failure-step">
                  {translate('compute.step', { step: translateDynamic(`compute.stage.${entry.stage}`) })}
                </span>
              )}
              <span className="ss-failure-reason">{failureReason(entry)}</span>
              {known && (
                <button
                  type="button"
                  className="btn"
                  onClick={() => {
                    editor.getState().setSelection([objectId]);
                    state.requestReveal(tabId, objectId);
                  }}
                >
                  {translate('compute.selectObject')}
                </button>
              )}
            </li>
          );
        })}
      </ul>
      {allowRetry && (
        <button type="button" className="btn" onClick={() => state.retryCalculations()}>
          {translate('compute.retry')}
        </button>
      )}
    </div>
  );
}
