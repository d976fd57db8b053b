import type { messages as english } from '../en/documents';
import type { Translation } from '../message-keys';

export const messages = {
  "project.restored": "Geöffnete Projekte wurden wiederhergestellt.",
  "project.autosaveFailed": "Die automatische Sicherung ist fehlgeschlagen. Speichere deine Arbeit.",
  "project.autosavePartial": "Nicht alles konnte automatisch gesichert werden. Speichere deine Arbeit.",
  "documents.nativeRequired": "Geschützte Projekte lassen sich nur in der installierten Tessaryn-App speichern oder öffnen.",
  "documents.io": "Das Dokument konnte nicht gelesen oder nicht vollständig gespeichert werden. Bitte versuche es erneut.",
  "documents.access": "Der Zugriff auf die bisherige Datei ist nicht mehr möglich. Wähle ihren Speicherort erneut.",
  "documents.invalid": "Dies ist kein gültiges Tessaryn-Dokument.",
  "documents.version": "Diese Datei benötigt eine neuere Version von Tessaryn.",
  "documents.key": "Dieser App-Version fehlt der Dateischlüssel. Aktualisiere Tessaryn.",
  "documents.authentication": "Die Datei ist beschädigt oder wurde außerhalb von Tessaryn verändert.",
  "documents.tooLarge": "Diese Datei ist zu groß, um sie auf diesem Gerät zu verarbeiten.",
  "documents.random": "Die sichere Dateivorbereitung ist nicht verfügbar. Starte die App neu und versuche es erneut.",
} satisfies Translation<typeof english>;
