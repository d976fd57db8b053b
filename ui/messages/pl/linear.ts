import type { messages as english } from '../en/linear';
import type { Translation } from '../message-keys';

export const messages = {
  "linear.title": "Układ w rzędach",
  "linear.countX": "Kolumny",
  "linear.countY": "Rzędy",
  "linear.gapX": "Odstęp poziomy (mm)",
  "linear.gapY": "Odstęp pionowy (mm)",
  "linear.apply": "Rozmieść",
  "linear.hint": "Powtarza zaznaczenie w siatce. Podgląd pokazuje wynik na obszarze roboczym.",
  "linear.summary": "Pozycje: {n} · {w} × {h} mm",
  "linear.limit": "Maksymalnie {n} pozycji i łącznie 10 000 obiektów. Zmniejsz liczbę.",
} satisfies Translation<typeof english>;
