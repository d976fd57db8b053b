import type { messages as english } from '../en/jefNotice';
import type { Translation } from '../message-keys';

export const messages = {
  "jefNotice.title": "Maschinenstopps in einer JEF-Datei",
  "jefNotice.body": "Dieses Design enthält Maschinenstopps, etwa zum Auflegen oder Zuschneiden von Applikationsstoff. Maschinen, die JEF-Dateien lesen, können diese Stopps überspringen, wenn sie Abschnitte gleicher Garnfarbe zusammenfassen.",
  "jefNotice.setting": "Schalte an der Maschine das Zusammenfassen gleicher Farben aus, bevor du stickst.",
  "jefNotice.path": "Bei vielen Maschinen findest du die Einstellung im Einstellungsmenü der Stickeinheit, bei der Sortierung der Garnfarben.",
  "jefNotice.never": "Exportieren und nicht mehr fragen",
  "jefNotice.export": "Exportieren",
} satisfies Translation<typeof english>;
