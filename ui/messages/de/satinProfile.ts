import type { messages as english } from '../en/satinProfile';
import type { Translation } from '../message-keys';

export const messages = {
  "satinProfile.title": "Breitenverlauf",
  "satinProfile.info": "Lässt die Satinsäule ihre Breite entlang der Linie ändern. Ziehe die Punkte im Verlauf oder füge neue hinzu.",
  "satinProfile.hint": "Klicke in den Verlauf, um einen Punkt hinzuzufügen · ziehe Punkte, um Lage und Breite zu ändern · Entf entfernt einen Punkt",
  "satinProfile.position": "Position",
  "satinProfile.remove": "Punkt entfernen",
  "satinProfile.smooth": "Glätten",
  "satinProfile.smoothHint": "Gleicht den Verlauf zu einem sanften Übergang aus.",
  "satinProfile.point": "Punkt bei {position} %, Breite {width} mm",
  "satinProfile.narrowWarning": "Satin unter 1,5 mm lässt sich schwer sauber sticken. Teste es vorher.",
} satisfies Translation<typeof english>;
