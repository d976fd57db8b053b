import type { messages as english } from '../en/exportLocation';
import type { Translation } from '../message-keys';

export const messages = {
  "exportLocation.title": "Exportation enregistrée",
  "exportLocation.filesHint": "Les fichiers de broderie se trouvent dans l’app Fichiers, dans le dossier Tessaryn :",
  "exportLocation.filesPath": "Fichiers → Sur mon iPad → Tessaryn",
  "exportLocation.photosHint": "L’image se trouve dans l’app Photos, dans ta photothèque :",
  "exportLocation.photosPath": "Photos → Photothèque → Récents",
  "exportLocation.never": "Ne plus afficher",
} satisfies Translation<typeof english>;
