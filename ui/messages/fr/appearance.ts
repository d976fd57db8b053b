import type { messages as english } from '../en/appearance';
import type { Translation } from '../message-keys';

export const messages = {
  "settings.appearance": "Apparence",
  "settings.appearance.system": "Réglage du système",
  "settings.appearance.light": "Clair",
  "settings.appearance.dark": "Sombre",
} satisfies Translation<typeof english>;
