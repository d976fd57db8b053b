import type { messages as english } from '../en/common';
import type { Translation } from '../message-keys';

export const messages = {
  "common.close": "Schließen",
  "common.cancel": "Abbrechen",
} satisfies Translation<typeof english>;
