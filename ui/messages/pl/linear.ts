import type { messages as english } from '../en/linear';
import type { Translation } from '../message-keys';

export const messages = {
  "linear.title": "Układ w siatce",
  "linear.countX": "Liczba w poziomie",
  "linear.countY": "Liczba w pionie",
  "linear.gapX": "Odstęp w poziomie",
  "linear.gapY": "Odstęp w pionie",
  "linear.apply": "Utwórz układ",
  "linear.hint": "Powiela zaznaczenie w rzędach i kolumnach. Odstęp mierzony jest między krawędziami kopii.",
  "linear.summary": "Pozycje: {n} · {w} × {h} mm",
  "linear.limit": "Maksymalnie {n} pozycji i łącznie 10 000 obiektów. Zmniejsz liczbę.",
} satisfies Translation<typeof english>;
