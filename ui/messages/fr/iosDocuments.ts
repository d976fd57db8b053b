import type { messages as english } from '../en/iosDocuments';
import type { Translation } from '../message-keys';

export const messages = {
  "iosDocuments.error.access": "Impossible d’accéder au document.",
  "iosDocuments.error.unavailable": "Les documents ne sont pas disponibles ici.",
  "iosDocuments.error.changed": "Le document a été modifié entre-temps.",
  "iosDocuments.error.targetRequired": "Choisis d’abord un emplacement.",
  "iosDocuments.error.busy": "Le document est en cours d’utilisation. Réessaie dans un instant.",
  "iosDocuments.error.name": "Le nom de fichier n’est pas valide.",
  "iosDocuments.error.collision": "Un fichier portant ce nom existe déjà à cet endroit.",
  "iosDocuments.replaceTitle": "Remplacer les fichiers existants ?",
  "iosDocuments.replaceAction": "Remplacer",
} satisfies Translation<typeof english>;
