export const messages: Readonly<Record<string, string>> = {
  "project.restored": "Geöffnete Projekte wurden wiederhergestellt.",
  "project.autosaveFailed": "Die automatische Sicherung ist fehlgeschlagen. Speichere deine Arbeit.",
  "project.autosavePartial": "Nicht alles konnte automatisch gesichert werden. Speichere deine Arbeit.",
};
