import type { messages as english } from '../en/startup';
import type { Translation } from '../message-keys';

export const messages = {
  "startup.starting": "Uruchamianie aplikacji …",
  "startup.restoring": "Przywracanie otwartych projektów …",
  "startup.failed": "Nie udało się w pełni wczytać projektów. Spróbuj ponownie. Zapisana sesja zostaje zachowana.",
  "crash.title": "Coś poszło nie tak",
  "crash.body": "Program nie mógł być dalej wyświetlany. Zwykle zdarza się to po aktualizacji, gdy przeglądarka ma jeszcze w pamięci podręcznej części poprzedniej wersji.",
  "crash.saved": "Twoja praca została zapisana przed błędem i powinna wrócić po ponownym wczytaniu.",
  "crash.reload": "Wczytaj ponownie",
  "crash.details": "Szczegóły techniczne",
} satisfies Translation<typeof english>;
