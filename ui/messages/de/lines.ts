import type { messages as english } from '../en/lines';
import type { Translation } from '../message-keys';

export const messages = {
  "lines.stitching": "Stichführung",
  "lines.single": "Einfach",
  "lines.double": "Doppelt (Redwork)",
  "lines.mode.redwork": "Redwork",
  "lines.routingHint": "Einfach stickt jede Linie einmal entlang des Umrisses. Doppelt (Redwork) stickt jede Linie einmal hin und einmal zurück, sodass jeder zusammenhängende Teil ohne Sprungstich durchläuft und am Start endet. Mittellinie stickt die Mittellinien geschlossener Formen statt ihrer Umrisse.",
  "lines.mixedHint": "Die ausgewählten Linien haben verschiedene Stichführungen. Wähle eine, um sie für alle festzulegen.",
} satisfies Translation<typeof english>;
