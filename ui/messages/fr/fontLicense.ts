import type { messages as english } from '../en/fontLicense';
import type { Translation } from '../message-keys';

export const messages = {
  "fontLicense.never": "Ne plus demander",
  "fontLicense.title": "Licences des polices",
  "fontLicense.project": "Ce projet contient les polices qu’il utilise : elles voyagent avec le fichier.",
  "fontLicense.backup": "La sauvegarde contient les fichiers de police de ta bibliothèque.",
  "fontLicense.responsibility": "Ne transmets des polices que si leur licence le permet. Tu es responsable du respect des conditions de licence.",
} satisfies Translation<typeof english>;
