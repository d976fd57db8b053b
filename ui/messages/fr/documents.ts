export const messages: Readonly<Record<string, string>> = {
  "project.restored": "Les projets ouverts ont été restaurés.",
  "project.autosaveFailed": "La sauvegarde automatique a échoué. Enregistre ton travail.",
  "project.autosavePartial": "Tout n’a pas pu être sauvegardé automatiquement. Enregistre ton travail.",
};
