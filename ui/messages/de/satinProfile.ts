import type { messages as english } from '../en/satinProfile';
import type { Translation } from '../message-keys';

export const messages = {
  "satinProfile.title": "Breitenverlauf",
  "satinProfile.info": "Lässt die Satinbreite entlang der Linie zu- und abnehmen. Ziehe die Punkte im Verlauf, um Breite und Lage festzulegen.",
  "satinProfile.hint": "Klicke in den Verlauf, um einen Punkt hinzuzufügen · Pfeiltasten verschieben den gewählten Punkt · Entf entfernt ihn",
  "satinProfile.position": "Position",
  "satinProfile.remove": "Punkt entfernen",
  "satinProfile.smooth": "Glätten",
  "satinProfile.smoothHint": "Gleicht sprunghafte Breitenwechsel zwischen benachbarten Punkten aus.",
  "satinProfile.point": "Punkt bei {position} %, Breite {width} mm",
  "satinProfile.narrowWarning": "Satin unter 1,5 mm lässt sich schwer sauber sticken. Teste es vorher.",
} satisfies Translation<typeof english>;
