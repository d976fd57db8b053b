import type { messages as english } from '../en/jefNotice';
import type { Translation } from '../message-keys';

export const messages = {
  "jefNotice.title": "Zatrzymania maszyny w pliku JEF",
  "jefNotice.body": "Ten wzór zawiera zatrzymania maszyny, np. na położenie lub przycięcie tkaniny aplikacji. Niektóre maszyny pomijają je, gdy łączą odcinki w tym samym kolorze nici.",
  "jefNotice.setting": "Przed haftowaniem wyłącz w maszynie łączenie (sortowanie) kolorów.",
  "jefNotice.path": "To ustawienie znajdziesz zwykle w ustawieniach haftu maszyny. Zajrzyj do jej instrukcji obsługi.",
  "jefNotice.never": "Eksportuj i nie pytaj ponownie",
  "jefNotice.export": "Eksportuj",
} satisfies Translation<typeof english>;
