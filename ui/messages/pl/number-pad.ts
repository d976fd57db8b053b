import type { messages as english } from '../en/number-pad';
import type { Translation } from '../message-keys';

export const messages = {
  "num.scrubHint": "Przeciągnij w lewo lub w prawo, aby zmienić wartość; dotknij, aby ją wpisać.",
} satisfies Translation<typeof english>;
