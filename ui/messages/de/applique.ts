import type { messages as english } from '../en/applique';
import type { Translation } from '../message-keys';

export const messages = {
  "applique.hint.placeFabric": "STOPP: Lege den Applikationsstoff auf und streiche ihn glatt, dann geht es weiter.",
  "satin.foamStop": "STOPP: Lege den 3D-Schaum über die Fläche (etwas größer, bei Bedarf mit Sprühkleber), dann geht es weiter.",
  "applique.hint.trimFabric": "STOPP: Schneide den überstehenden Stoff dicht an der Heftlinie ab, dann geht es weiter.",
} satisfies Translation<typeof english>;
