import type { messages as english } from '../en/appearance';
import type { Translation } from '../message-keys';

export const messages = {
  "settings.appearance": "Wygląd",
  "settings.appearance.system": "Ustawienie systemowe",
  "settings.appearance.light": "Jasny",
  "settings.appearance.dark": "Ciemny",
} satisfies Translation<typeof english>;
