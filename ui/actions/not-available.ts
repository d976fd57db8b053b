import { translate } from '../messages/i18n';
import type { ActionContext } from '../window/action-context';

/** The answer of a command whose part of the program is not in this build. */
export function notAvailable(context: Pick<ActionContext, 'notify'>): void {
  context.notify('err', translate('app.notAvailable'));
}
