import type { messages as english } from '../en/common';
import type { Translation } from '../message-keys';

export const messages = {
  "common.close": "Fermer",
  "common.cancel": "Annuler",
} satisfies Translation<typeof english>;
