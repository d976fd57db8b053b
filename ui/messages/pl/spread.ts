import type { messages as english } from '../en/spread';
import type { Translation } from '../message-keys';

export const messages = {
  "spread.title": "Rozsuwanie obiektów",
  "spread.amount": "Rozsunięcie (%)",
  "spread.apply": "Rozsuń",
  "spread.hint": "100 % podwaja odległości między środkami obiektów. Obiekty zachowują swój rozmiar.",
  "spread.units": "Części: {n}",
  "spread.tooFew": "Zaznacz co najmniej dwa obiekty lub grupy do rozsunięcia.",
  "spread.skipped": "Pominięto (zablokowane): {names}",
  "spread.limit": "Tutaj maksymalnie {n} %, inaczej obiekty opuściłyby obszar roboczy.",
  "spread.coincident": "Wszystkie zaznaczone obiekty mają ten sam środek, więc nie ma kierunku rozsunięcia.",
  "spread.positionLimit": "Obiekty nie mogą przesunąć się dalej bez opuszczenia obszaru roboczego.",
} satisfies Translation<typeof english>;
