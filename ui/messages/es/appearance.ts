import type { messages as english } from '../en/appearance';
import type { Translation } from '../message-keys';

export const messages = {
  "settings.appearance": "Apariencia",
  "settings.appearance.system": "Según el sistema",
  "settings.appearance.light": "Claro",
  "settings.appearance.dark": "Oscuro",
} satisfies Translation<typeof english>;
