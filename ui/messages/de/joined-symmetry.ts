import type { messages as english } from '../en/joined-symmetry';
import type { Translation } from '../message-keys';

export const messages = {
  "symmetry.drawing.copiesHint": "Alles, was du zeichnest, wird als gespiegelte Kopie um die Achse wiederholt. Jede Kopie bleibt ein eigenes Objekt.",
  "symmetry.joined.drawHint": "Zeichne in einem Bereich zwischen zwei Spiegellinien. Die Zeichnung wird in alle Bereiche gespiegelt und an den Linien zu einer zusammenhängenden Form verbunden.",
  "symmetry.drawing.enable": "Symmetrisch zeichnen einschalten: {mode}",
  "symmetry.drawing.disable": "Symmetrisch zeichnen ausschalten: {mode}",
  "symmetry.drawing.hold": "Gedrückt halten, um den Modus zu wählen",
  "symmetry.joined.zones": "Bereiche",
  "symmetry.joined.activate": "In Bereich {n} zeichnen",
  "symmetry.joined.locked": "Bereich {n} (festgelegt)",
  "symmetry.joined.unlocked": "Bereich {n}",
  "symmetry.joined.unlockHint": "Gedrückt halten zum Lösen",
  "symmetry.joined.busy": "Verbundene Form wird berechnet …",
  "symmetry.drawing.off": "Symmetrisch zeichnen aus",
  "symmetry.drawing.copies": "Gespiegelte Kopien",
  "symmetry.joined.active": "Aktiver Bereich {n}",
  "symmetry.joined.failed": "Die verbundene Symmetrie konnte nicht berechnet werden. Die vorhandenen Objekte bleiben erhalten.",
  "symmetry.joined.trail": "Zweig",
  "symmetry.joined.trailNumber": "Zweig {n}",
  "symmetry.joined.draw": "Verbundene Form",
  "symmetry.joined.invalidRegion": "Der Arbeitsbereich ist ungültig. Wähle ihn erneut.",
  "symmetry.joined.empty": "Die Vorlage ergibt keine brauchbare Kontur. Die vorhandenen Objekte bleiben erhalten.",
  "symmetry.joined.unsupported": "Diese Zeichenart lässt sich für verbundene Symmetrie nicht verwenden.",
  "symmetry.joined.wholeOnly": "Eine verbundene Symmetrie lässt sich nur als Ganzes zusammen mit ihrer Achse verschieben oder drehen.",
} satisfies Translation<typeof english>;
