import type { messages as english } from '../en/hold-menu';
import type { Translation } from '../message-keys';

export const messages = {
  "settings.interaction": "Interaction",
  "settings.holdContextMenu": "Un appui long ouvre le menu contextuel",
  "settings.holdContextMenuHint": "Maintiens le doigt ou le stylet sur un objet pour ouvrir son menu contextuel, comme avec un clic droit.",
} satisfies Translation<typeof english>;
