import type { messages as english } from '../en/documents';
import type { Translation } from '../message-keys';

export const messages = {
  "documents.invalid": "Das ist kein gültiges Tessaryn-Dokument.",
  "documents.version": "Für diese Datei brauchst du eine neuere Version von Tessaryn.",
  "documents.key": "Dieser App-Version fehlt der Dateischlüssel. Aktualisiere Tessaryn.",
  "documents.keyRing": "Der Dokumentschlüsselbund {path} ist nicht verwendbar: {reason}. Projekte können erst gespeichert oder wiederhergestellt werden, wenn diese Datei repariert ist.",
  "documents.authentication": "Die Datei ist beschädigt oder wurde außerhalb von Tessaryn verändert.",
  "documents.tooLarge": "Diese Datei ist zu groß, um sie auf diesem Gerät zu verarbeiten.",
  "documents.tooLargeToSave": "Dieses Dokument ist zu groß, um wieder geöffnet zu werden, und wurde deshalb nicht gespeichert. Deine Arbeit ist weiter geöffnet: Verkleinere sie, zum Beispiel ohne das Hintergrundbild, und speichere erneut.",
  "documents.random": "Die sichere Dateivorbereitung ist nicht verfügbar. Starte die App neu und versuche es erneut.",
  "documents.io": "Das Dokument konnte nicht gelesen oder nicht vollständig gespeichert werden. Bitte versuche es erneut.",
  "documents.access": "Der Zugriff auf die bisherige Datei besteht nicht mehr. Wähle ihren Speicherort erneut.",
  "documents.nativeRequired": "Geschützte Projekte lassen sich nur in der installierten Tessaryn-App speichern oder öffnen.",
  "publication.invalid": "Das vorbereitete Exportpaket ist ungültig. Bereite den Export erneut vor.",
} satisfies Translation<typeof english>;
