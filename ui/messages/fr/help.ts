import type { messages as english } from '../en/help';
import type { Translation } from '../message-keys';

export const messages = {
  "help.windowTitle": "Tessaryn — Manuel",
  "help.menu": "Manuel",
  "help.placeholder": "Le manuel suivra dans une version ultérieure.",
  "eula.title": "Conditions d’utilisation",
  "eula.scrollHint": "Merci de lire les conditions jusqu’au bout.",
  "eula.accept": "Accepter",
  "lang.aria": "Langue",
} satisfies Translation<typeof english>;
