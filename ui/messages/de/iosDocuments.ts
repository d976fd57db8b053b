import type { messages as english } from '../en/iosDocuments';
import type { Translation } from '../message-keys';

export const messages = {
  "iosDocuments.error.access": "Auf das Dokument kann nicht zugegriffen werden.",
  "iosDocuments.error.unavailable": "Dokumente sind hier nicht verfügbar.",
  "iosDocuments.error.changed": "Das Dokument wurde inzwischen verändert.",
  "iosDocuments.error.targetRequired": "Wähle zuerst einen Speicherort.",
  "iosDocuments.error.busy": "Das Dokument wird gerade verwendet. Versuche es gleich erneut.",
  "iosDocuments.error.name": "Der Dateiname ist ungültig.",
  "iosDocuments.error.collision": "Eine Datei mit diesem Namen gibt es dort schon.",
  "iosDocuments.replaceTitle": "Vorhandene Dateien ersetzen?",
  "iosDocuments.replaceAction": "Ersetzen",
} satisfies Translation<typeof english>;
