import type { messages as english } from '../en/common';
import type { Translation } from '../message-keys';

export const messages = {
  "common.close": "Zamknij",
  "common.cancel": "Anuluj",
} satisfies Translation<typeof english>;
