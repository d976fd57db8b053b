export const messages: Readonly<Record<string, string>> = {
  "project.restored": "Przywrócono otwarte projekty.",
  "project.autosaveFailed": "Automatyczny zapis się nie powiódł. Zapisz swoją pracę.",
  "project.autosavePartial": "Nie wszystko udało się zapisać automatycznie. Zapisz swoją pracę.",
};
