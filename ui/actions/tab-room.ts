import { MAX_OPEN_TABS } from '../editor/store/editor-state';
import { translate } from '../messages/i18n';
import type { ActionContext } from '../window/action-context';

/** True while another document may be opened; otherwise says why not. */
export function hasTabRoom(context: Pick<ActionContext, 'editor' | 'notify'>): boolean {
  if (!context.editor.getState().tabLimitReached()) return true;
  context.notify('err', translate('tabs.limitReached', { n: MAX_OPEN_TABS }));
  return false;
}

/** Runs `open` only while another document may be opened. */
export function withTabRoom(context: Pick<ActionContext, 'editor' | 'notify'>, open: () => void): void {
  if (hasTabRoom(context)) open();
}
