import type { messages as english } from '../en/updates';
import type { Translation } from '../message-keys';

export const messages = {
  "updates.heading": "Mises à jour",
  "updates.automatic": "Rechercher des mises à jour au démarrage",
  "updates.available": "Version {version} disponible",
  "updates.download": "Télécharger",
  "updates.check": "Rechercher des mises à jour",
  "updates.checking": "Recherche …",
  "updates.current": "Tu utilises la version actuelle.",
  "updates.failed": "Impossible de rechercher des mises à jour. Réessaie plus tard.",
} satisfies Translation<typeof english>;
