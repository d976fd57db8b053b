import type { messages as english } from '../en/radial-pattern';
import type { Translation } from '../message-keys';

export const messages = {
  "pattern.radial.title": "Kreismuster",
  "pattern.radial.frame": "Um die Rahmenmitte",
  "pattern.radial.pick": "Mittelpunkt wählen",
  "pattern.radial.pickHint": "Klicke auf den Punkt, um den sich das Muster drehen soll. Esc bricht ab.",
  "pattern.radial.makeHint": "Wiederholt die Auswahl in Reihen, um einen Mittelpunkt oder entlang eines Pfads. Die Kopien bleiben mit dem Original verknüpft.",
  "pattern.radial.countHint": "Die Kopien werden gleichmäßig über den ganzen Kreis verteilt.",
  "pattern.radial.pivot": "Mittelpunkt des Kreismusters",
  "pattern.radial.pivotX": "Mittelpunkt X",
  "pattern.radial.pivotY": "Mittelpunkt Y",
} satisfies Translation<typeof english>;
