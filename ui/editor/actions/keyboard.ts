import { shortcutsBlocked } from '../editor-guards';
import type { ActionContext } from './action';
import type { ActionRegistry } from './registry';

/**
 * Runs the first registered action whose key test takes each key press, and
 * keeps the key from the browser; nothing runs while shortcuts are blocked
 * or when an earlier listener has already taken the key.
 */
export function installActionKeys(registry: ActionRegistry, context: ActionContext, target: Window = window): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (event.defaultPrevented || shortcutsBlocked(target.document)) return;
    const action = registry.forKey(event);
    if (!action) return;
    event.preventDefault();
    action.perform(context);
  };
  target.addEventListener('keydown', onKey);
  return () => target.removeEventListener('keydown', onKey);
}
