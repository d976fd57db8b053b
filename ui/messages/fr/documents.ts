import type { messages as english } from '../en/documents';
import type { Translation } from '../message-keys';

export const messages = {
  "project.restored": "Les projets ouverts ont été restaurés.",
  "project.autosaveFailed": "La sauvegarde automatique a échoué. Enregistre ton travail.",
  "project.autosavePartial": "Tout n’a pas pu être sauvegardé automatiquement. Enregistre ton travail.",
} satisfies Translation<typeof english>;
