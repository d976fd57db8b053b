import type { messages as english } from '../en/startup';
import type { Translation } from '../message-keys';

export const messages = {
  "startup.starting": "Démarrage de l’application …",
  "startup.restoring": "Restauration des projets ouverts …",
  "startup.failed": "Les projets n’ont pas pu finir de se charger. Réessaie. Ta session enregistrée est conservée.",
} satisfies Translation<typeof english>;
