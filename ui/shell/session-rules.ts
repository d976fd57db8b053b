// The arrangement sessions that run over the canvas give way to everything
// else that wants the window: a dialog ends them, closing the window ends
// them, and Escape ends them unless the key belongs to something else.
import type { SessionStore } from '../window/shell-context';

export interface CanvasSessions {
  readonly linear: SessionStore;
  readonly spread: SessionStore;
}

const TEXT_TAGS = new Set(['TEXTAREA', 'SELECT']);

/** Whether Escape went to a field that keeps it: any input but a slider, a text area, a select or editable text. */
export function keyBelongsToField(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== 'string') return false;
  const el = target as HTMLElement;
  if (el.tagName === 'INPUT') return (el as HTMLInputElement).type !== 'range';
  return TEXT_TAGS.has(el.tagName) || el.isContentEditable === true;
}

const anyActive = (sessions: CanvasSessions) => sessions.linear.getState().active || sessions.spread.getState().active;

export function endSessions(sessions: CanvasSessions): void {
  sessions.linear.getState().close();
  sessions.spread.getState().close();
}

/**
 * Installs the rules; answers their removal, which also ends the sessions.
 * `modalOpen` and `padHolds` name what keeps Escape for itself.
 */
export function installSessionRules(
  sessions: CanvasSessions,
  dialog: { subscribe(listener: () => void): () => void; isOpen(): boolean; close(): void },
  keeps: { modalOpen(): boolean; padHolds(): boolean },
): () => void {
  const offDialog = dialog.subscribe(() => {
    if (dialog.isOpen()) endSessions(sessions);
  });
  const onKey = (event: KeyboardEvent) => {
    if (event.key !== 'Escape' || !anyActive(sessions)) return;
    if (keeps.modalOpen() || keeps.padHolds() || keyBelongsToField(event.target)) return;
    endSessions(sessions);
    dialog.close();
  };
  window.addEventListener('keydown', onKey, true);
  return () => {
    offDialog();
    window.removeEventListener('keydown', onKey, true);
    endSessions(sessions);
  };
}
