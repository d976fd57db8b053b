import type { messages as english } from '../en/hold-menu';
import type { Translation } from '../message-keys';

export const messages = {
  "settings.interaction": "Interacción",
  "settings.holdContextMenu": "Una pulsación larga abre el menú contextual",
  "settings.holdContextMenuHint": "Mantén pulsado un objeto con el dedo o el lápiz para abrir su menú contextual, como con el clic derecho.",
} satisfies Translation<typeof english>;
