import type { messages as english } from '../en/common';
import type { Translation } from '../message-keys';

export const messages = {
  "app.title": "Tessaryn",
  "app.notAvailable": "In dieser Ausgabe nicht verfügbar.",
  "common.ok": "OK",
  "common.cancel": "Abbrechen",
  "common.apply": "Übernehmen",
  "common.close": "Schließen",
  "common.delete": "Löschen",
  "common.width": "Breite",
  "common.height": "Höhe",
  "common.mm": "mm",
  "lang.aria": "Sprache",
} satisfies Translation<typeof english>;
