import type { messages as english } from '../en/hold-menu';
import type { Translation } from '../message-keys';

export const messages = {
  "settings.interaction": "Bedienung",
  "settings.holdContextMenu": "Kontextmenü durch langes Drücken",
  "settings.holdContextMenuHint": "Langes Drücken mit dem Finger auf ein Objekt öffnet das Kontextmenü. Ausgeschaltet bleibt langes Drücken ohne Wirkung.",
} satisfies Translation<typeof english>;
