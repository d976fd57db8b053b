import type { messages as english } from '../en/hold-menu';
import type { Translation } from '../message-keys';

export const messages = {
  "settings.interaction": "Obsługa",
  "settings.holdContextMenu": "Długie przytrzymanie otwiera menu kontekstowe",
  "settings.holdContextMenuHint": "Przytrzymanie palca lub pióra na obiekcie otwiera menu kontekstowe, tak jak prawy przycisk myszy.",
} satisfies Translation<typeof english>;
