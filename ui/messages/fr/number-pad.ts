import type { messages as english } from '../en/number-pad';
import type { Translation } from '../message-keys';

export const messages = {
  "num.scrubHint": "Fais glisser latéralement pour modifier la valeur",
} satisfies Translation<typeof english>;
