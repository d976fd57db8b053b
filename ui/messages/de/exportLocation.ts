import type { messages as english } from '../en/exportLocation';
import type { Translation } from '../message-keys';

export const messages = {
  "exportLocation.title": "Export gespeichert",
  "exportLocation.filesHint": "Die Stickdateien liegen in der App „Dateien“, im Ordner Tessaryn:",
  "exportLocation.filesPath": "Dateien → Auf meinem iPad → Tessaryn",
  "exportLocation.photosHint": "Das Bild liegt in der App „Fotos“, in deiner Mediathek:",
  "exportLocation.photosPath": "Fotos → Mediathek → Zuletzt",
  "exportLocation.never": "Nicht mehr anzeigen",
} satisfies Translation<typeof english>;
