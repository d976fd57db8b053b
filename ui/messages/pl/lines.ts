import type { messages as english } from '../en/lines';
import type { Translation } from '../message-keys';

export const messages = {
  "lines.stitching": "Prowadzenie ściegu",
  "lines.single": "Pojedyncza linia",
  "lines.double": "Podwójna linia (redwork)",
  "lines.mode.redwork": "Redwork",
  "lines.routingHint": "Pojedyncza linia przechodzi każdą linię raz i przeskakuje między końcami. Redwork haftuje każdą linię dwa razy jedną ciągłą trasą, bez przeskoków. Linia środkowa biegnie środkiem kształtu.",
  "lines.mixedHint": "Zaznaczone obiekty mają różne trasy. Wybierz jedną, aby zastosować ją do wszystkich.",
} satisfies Translation<typeof english>;
