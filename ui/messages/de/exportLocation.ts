import type { messages as english } from '../en/exportLocation';
import type { Translation } from '../message-keys';

export const messages = {
  "exportLocation.title": "Export gespeichert",
  "exportLocation.filesHint": "Deine Dateien liegen in der App „Dateien“ unter:",
  "exportLocation.filesPath": "Auf meinem iPad › Tessaryn",
  "exportLocation.photosHint": "Dein Bild liegt in der App „Fotos“ unter:",
  "exportLocation.photosPath": "Fotos › Zuletzt hinzugefügt",
  "exportLocation.never": "Nicht mehr anzeigen",
} satisfies Translation<typeof english>;
