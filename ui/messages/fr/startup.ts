import type { messages as english } from '../en/startup';
import type { Translation } from '../message-keys';

export const messages = {
  "startup.starting": "Démarrage de l’application …",
  "startup.restoring": "Restauration des projets ouverts …",
  "startup.failed": "Les projets n’ont pas pu finir de se charger. Réessaie. Ta session enregistrée est conservée.",
  "crash.title": "Un problème est survenu",
  "crash.body": "Le programme n’a pas pu continuer à s’afficher. Cela arrive souvent après une mise à jour, lorsque le navigateur garde encore en cache des parties de l’ancienne version.",
  "crash.saved": "Ton travail a été sauvegardé avant l’erreur et devrait revenir après le rechargement.",
  "crash.reload": "Recharger",
  "crash.details": "Détails techniques",
} satisfies Translation<typeof english>;
