import type { messages as english } from '../en/startup';
import type { Translation } from '../message-keys';

export const messages = {
  "startup.starting": "Uruchamianie aplikacji …",
  "startup.restoring": "Przywracanie otwartych projektów …",
  "startup.failed": "Nie udało się w pełni wczytać projektów. Spróbuj ponownie. Zapisana sesja zostaje zachowana.",
} satisfies Translation<typeof english>;
