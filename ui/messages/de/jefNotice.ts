import type { messages as english } from '../en/jefNotice';
import type { Translation } from '../message-keys';

export const messages = {
  "jefNotice.title": "Maschinenstopps in JEF-Dateien",
  "jefNotice.body": "Dieses Design enthält Maschinenstopps, etwa zum Auflegen oder Zuschneiden von Applikationsstoff. Maschinen für JEF-Dateien fassen Abschnitte gleicher Garnfarbe manchmal zusammen und überspringen dabei diese Stopps.",
  "jefNotice.setting": "Schalte an der Maschine das Zusammenfassen gleicher Farben aus, bevor du stickst.",
  "jefNotice.path": "Du findest die Einstellung meist im Einstellungsmenü der Maschine unter den Stickeinstellungen, oft als „Farben zusammenfassen“ oder „Farbsortierung“.",
  "jefNotice.never": "Exportieren und nicht mehr fragen",
  "jefNotice.export": "Exportieren",
} satisfies Translation<typeof english>;
