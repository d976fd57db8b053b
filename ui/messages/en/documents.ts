export const messages = {
  "project.restored": "Open projects were restored.",
  "project.autosaveFailed": "Autosave failed. Save your work.",
  "project.autosavePartial": "Not everything could be saved automatically. Save your work.",
} satisfies Readonly<Record<string, string>>;
