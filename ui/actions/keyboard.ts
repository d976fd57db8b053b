import { shortcutsBlocked } from '../editor/editor-guards';
import { type Action, KeyScope } from './action';
import type { ActionContext } from '../window/action-context';
import type { ActionRegistry } from './registry';

/** True while the key goes into a field that takes typing (any input but a range slider). */
export function isTyping(target: EventTarget | null): boolean {
  const el = target as (HTMLElement & { type?: string }) | null;
  if (!el || typeof el.tagName !== 'string') return false;
  const tag = el.tagName.toLowerCase();
  if (tag === 'input') return el.type !== 'range';
  return tag === 'textarea' || tag === 'select' || el.isContentEditable === true;
}

function keyHeldBack(action: Action, event: KeyboardEvent, context: ActionContext, doc: Document): boolean {
  if ((action.keyScope ?? KeyScope.Design) === KeyScope.Window) return doc.getElementsByClassName('modal-backdrop').length > 0;
  return shortcutsBlocked(doc) || isTyping(event.target) || context.stitchFiles.getState().activeId !== null;
}

/**
 * Runs the first registered action whose key test takes each key press, and
 * keeps the key from the browser; nothing runs where the action's key scope
 * holds it back or when an earlier listener has already taken the key.
 */
export function installActionKeys(registry: ActionRegistry, context: ActionContext, target: Window = window): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (event.defaultPrevented) return;
    const action = registry.forKey(event, context);
    if (!action || keyHeldBack(action, event, context, target.document)) return;
    event.preventDefault();
    action.perform(context);
  };
  target.addEventListener('keydown', onKey);
  return () => target.removeEventListener('keydown', onKey);
}
