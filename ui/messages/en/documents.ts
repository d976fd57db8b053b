export const messages: Readonly<Record<string, string>> = {
  "project.restored": "Open projects were restored.",
  "project.autosaveFailed": "Autosave failed. Save your work.",
  "project.autosavePartial": "Not everything could be saved automatically. Save your work.",
};
