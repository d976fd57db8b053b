import type { messages as english } from '../en/number-pad';
import type { Translation } from '../message-keys';

export const messages = {
  "num.scrubHint": "Przeciągnij w bok, aby zmienić wartość",
} satisfies Translation<typeof english>;
