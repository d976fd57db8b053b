import type { messages as english } from '../en/appearance';
import type { Translation } from '../message-keys';

export const messages = {
  "settings.appearance": "Darstellung",
  "settings.appearance.system": "Systemeinstellung",
  "settings.appearance.light": "Hell",
  "settings.appearance.dark": "Dunkel",
} satisfies Translation<typeof english>;
