import type { messages as english } from '../en/object-colors-stops';
import type { Translation } from '../message-keys';

export const messages = {
  "color.pickObject": "Pobierz kolor z obiektu",
  "color.pickObjectHint": "Kliknij obiekt na obszarze roboczym, aby przejąć jego kolor.",
  "object.stopAfter": "Zatrzymanie po tym obiekcie",
  "object.stopAfterSelection": "Zatrzymanie po zaznaczeniu",
  "object.stopAfterInfo": "Maszyna zatrzyma się po „{name}”, np. aby położyć tkaninę. Uruchom ją ponownie, aby kontynuować.",
  "object.stopAfterHint": "Zatrzymanie po „{name}”. Uruchom maszynę ponownie, aby kontynuować.",
} satisfies Translation<typeof english>;
