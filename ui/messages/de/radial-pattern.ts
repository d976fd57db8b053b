import type { messages as english } from '../en/radial-pattern';
import type { Translation } from '../message-keys';

export const messages = {
  "pattern.radial.title": "Kreismuster",
  "pattern.radial.frame": "Um die Rahmenmitte",
  "pattern.radial.pick": "Mittelpunkt wählen",
  "pattern.radial.pickHint": "Klicke auf die Stelle, um die sich das Muster drehen soll · Esc bricht ab",
  "pattern.radial.makeHint": "Wiederholt die Auswahl als Muster: entlang eines Pfads, in Reihen oder im Kreis um einen Mittelpunkt.",
  "pattern.radial.countHint": "Die Kopien werden gleichmäßig im Kreis um den Mittelpunkt verteilt.",
  "pattern.radial.pivot": "Mittelpunkt des Kreismusters",
  "pattern.radial.pivotX": "Mittelpunkt X",
  "pattern.radial.pivotY": "Mittelpunkt Y",
} satisfies Translation<typeof english>;
