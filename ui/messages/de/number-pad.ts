import type { messages as english } from '../en/number-pad';
import type { Translation } from '../message-keys';

export const messages = {
  "num.scrubHint": "Nach links oder rechts ziehen, um den Wert zu ändern",
} satisfies Translation<typeof english>;
