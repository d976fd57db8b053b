import type { messages as english } from '../en/spread';
import type { Translation } from '../message-keys';

export const messages = {
  "spread.title": "Rozsuwanie obiektów",
  "spread.amount": "Rozsunięcie",
  "spread.apply": "Rozsuń",
  "spread.hint": "100 % podwaja odległości między środkami obiektów. Obiekty zachowują swój rozmiar.",
  "spread.units": "Rozsuwane części: {n}",
  "spread.tooFew": "Do rozsunięcia potrzebne są co najmniej dwie części.",
  "spread.skipped": "Pominięto (zablokowane): {names}",
  "spread.limit": "Możliwe maksymalnie {n} % — dalej części wyszłyby za daleko poza tamborek.",
  "spread.coincident": "Wszystkie części mają ten sam środek, więc nie można ich rozsunąć.",
  "spread.positionLimit": "Części nie można rozsunąć dalej: wyszłyby za daleko poza tamborek.",
} satisfies Translation<typeof english>;
