import type { Action } from './action';
import type { ActionContext } from '../window/action-context';

/** The actions in the order they registered, which is the order their key tests are asked in. */
export class ActionRegistry {
  private readonly byName = new Map<string, Action>();

  register<A extends Action>(action: A): A {
    if (this.byName.has(action.name)) throw new Error(`an action named "${action.name}" is registered already`);
    this.byName.set(action.name, action);
    return action;
  }

  find(name: string): Action | undefined {
    return this.byName.get(name);
  }

  /** The first action whose key test takes the key press. */
  forKey(event: KeyboardEvent, context: ActionContext): Action | undefined {
    for (const action of this.byName.values()) if (action.keyTest?.(event, context)) return action;
    return undefined;
  }

  all(): readonly Action[] {
    return [...this.byName.values()];
  }
}

/** The editor's actions; each action's own file registers it here. */
export const editorActions = new ActionRegistry();

export function register<A extends Action>(action: A): A {
  return editorActions.register(action);
}
