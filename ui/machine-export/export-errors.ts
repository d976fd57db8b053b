// How an export failure reads in its toast: a calculation failure as the
// object, the step and the reason; an engine message key as its catalogue
// text; anything else (a host code such as "documents.io") as it came.
import { CalculationError } from '../engine/core';
import { translate, translateDynamic } from '../messages/i18n';

// Families of engine failures whose message is a catalogue key.
const KEY_FAMILIES = [/^ith\.error\./, /^quilt\.error\./, /^position\.error\./, /^fonts\.hoopWhole$/, /^redwork\./];

const isKey = (text: string) => KEY_FAMILIES.some((family) => family.test(text));

/** The failure's text as the toast shows it. */
export function errorText(failure: unknown): string {
  const message = failure instanceof Error ? failure.message : String(failure);
  if (failure instanceof CalculationError) {
    const { objectName, stage, messageKey } = failure.diagnostic;
    const reason = messageKey ? translateDynamic(messageKey) : isKey(message) ? translateDynamic(message) : message;
    return [objectName, stage, reason].filter((part) => part !== undefined && part !== '').join(' — ');
  }
  return isKey(message) ? translateDynamic(message) : message;
}

/** The failure of an export whose design changed while its plan was computed. */
export function designChanged(): Error {
  return new Error(translate('redwork.exportChanged'));
}

/** A failure of the stitch calculation itself: one with a diagnostic, or an engine message key. */
export function isCalculationFailure(failure: unknown): boolean {
  if (failure instanceof CalculationError) return true;
  return failure instanceof Error && isKey(failure.message);
}
