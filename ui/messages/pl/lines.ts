import type { messages as english } from '../en/lines';
import type { Translation } from '../message-keys';

export const messages = {
  "lines.stitching": "Prowadzenie ściegu",
  "lines.single": "Pojedyncza linia",
  "lines.double": "Podwójna linia (redwork)",
  "lines.mode.redwork": "Redwork",
  "lines.routingHint": "Pojedyncza linia szyje kontur raz. Redwork przechodzi każdą linię dokładnie dwa razy, bez przeskoków i obcięć nici. Linia środkowa prowadzi ścieg środkiem kształtu.",
  "lines.mixedHint": "Zaznaczone obiekty mają różne prowadzenie ściegu. Wybierz jedno, aby ustawić je dla wszystkich.",
} satisfies Translation<typeof english>;
