export const messages: Readonly<Record<string, string>> = {
  "updates.available": "Version {version} disponible",
  "updates.download": "Télécharger",
  "updates.check": "Rechercher des mises à jour",
  "updates.checking": "Recherche …",
  "updates.current": "Tu utilises la version actuelle.",
  "updates.failed": "Impossible de rechercher des mises à jour. Réessaie plus tard.",
  "updates.heading": "Mises à jour",
  "updates.automatic": "Rechercher des mises à jour au démarrage",
};
