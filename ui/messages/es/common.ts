import type { messages as english } from '../en/common';
import type { Translation } from '../message-keys';

export const messages = {
  "common.close": "Cerrar",
  "common.cancel": "Cancelar",
} satisfies Translation<typeof english>;
