import { isMobileDevice, isTouchPrimary } from '../host/platform';
import { translate } from '../messages/i18n';
import { activeNumberField, useActiveNumberField } from './active-number-field';

/**
 * "✓" while a number field edits on a touch-first desktop: the on-screen
 * keyboard may have no Enter, so this leaves the field, which commits. It
 * never takes the focus itself, or the field would lose it to the button first.
 */
export function TouchConfirmButton() {
  const active = useActiveNumberField((state) => state.field !== null);
  if (!active || !isTouchPrimary() || isMobileDevice()) return null;
  return (
    <button
      type="button"
      className="btn num-confirm"
      title={translate('num.done')}
      aria-label={translate('num.done')}
      onPointerDown={(event) => event.preventDefault()}
      onMouseDown={(event) => event.preventDefault()}
      onClick={() => activeNumberField.getState().endAndBlur()}
    >
      ✓
    </button>
  );
}
