import type { messages as english } from '../en/updates';
import type { Translation } from '../message-keys';

export const messages = {
  "updates.heading": "Aktualizacje",
  "updates.automatic": "Sprawdzaj aktualizacje przy uruchomieniu",
  "updates.available": "Dostępna wersja {version}",
  "updates.download": "Pobierz",
  "updates.check": "Sprawdź aktualizacje",
  "updates.checking": "Sprawdzanie …",
  "updates.current": "Używasz aktualnej wersji.",
  "updates.failed": "Nie udało się sprawdzić aktualizacji. Spróbuj później.",
} satisfies Translation<typeof english>;
