import type { messages as english } from '../en/iosDocuments';
import type { Translation } from '../message-keys';

export const messages = {
  "iosDocuments.replaceTitle": "Vorhandene Dateien ersetzen?",
  "iosDocuments.replaceAction": "Ersetzen",
  "iosDocuments.error.access": "Der Zugriff auf diesen Ort besteht nicht mehr. Wähle den Ordner erneut.",
  "iosDocuments.error.unavailable": "Die Datei konnte an diesem Ort nicht gelesen oder gespeichert werden. Prüfe die Verbindung und den freien Speicher oder wähle einen anderen Ordner.",
  "iosDocuments.error.changed": "Eine Datei hat sich seit der Bestätigung geändert. Wähle das Ziel erneut, um das Ersetzen zu bestätigen.",
  "iosDocuments.error.targetRequired": "Wähle ein Ziel für den unterbrochenen Export.",
  "iosDocuments.error.busy": "Die Dateiauswahl ist bereits geöffnet.",
  "iosDocuments.error.name": "Der Dateiname ist ungültig.",
  "iosDocuments.error.collision": "Eine Datei mit diesem Namen gibt es bereits.",
  "iosDocuments.resumeChoose": "Ziel wählen…",
  "iosDocuments.resumeTitle": "Unterbrochenen Export abschließen",
  "iosDocuments.chooseFolder": "Wähle den Dokumentordner erneut, damit Tessaryn deine Projekte dort öffnen und speichern kann.",
} satisfies Translation<typeof english>;
