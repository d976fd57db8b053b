import type { messages as english } from '../en/number-pad';
import type { Translation } from '../message-keys';

export const messages = {
  "num.scrubHint": "Arrastra hacia los lados para cambiar el valor",
} satisfies Translation<typeof english>;
