import type { messages as english } from '../en/help';
import type { Translation } from '../message-keys';

export const messages = {
  "help.menu": "Manuel / Aide",
  "help.title": "Manuel",
  "help.windowTitle": "Tessaryn — Manuel",
  "help.search": "Rechercher dans le manuel …",
  "help.searchLabel": "Rechercher dans le manuel",
  "help.contents": "Sommaire",
  "help.results": "{n} résultats",
  "help.resultsOne": "1 résultat",
  "help.noResults": "Aucun résultat. Essaie un autre terme — la recherche porte sur tout le texte.",
  "help.clearSearch": "Effacer la recherche",
  "help.toTop": "Retour en haut",
} satisfies Translation<typeof english>;
