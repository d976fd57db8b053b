import type { messages as english } from '../en/jefNotice';
import type { Translation } from '../message-keys';

export const messages = {
  "jefNotice.title": "Zatrzymania maszyny w pliku JEF",
  "jefNotice.body": "Ten wzór zawiera zatrzymania maszyny, np. na położenie lub przycięcie tkaniny aplikacji. Maszyny czytające pliki JEF mogą pomijać te zatrzymania, gdy grupują odcinki w tym samym kolorze nici.",
  "jefNotice.setting": "Przed haftowaniem wyłącz w maszynie grupowanie tych samych kolorów.",
  "jefNotice.path": "W wielu maszynach znajdziesz to w menu ustawień modułu haftującego, przy sortowaniu kolorów nici.",
  "jefNotice.never": "Eksportuj i nie pytaj ponownie",
  "jefNotice.export": "Eksportuj",
} satisfies Translation<typeof english>;
