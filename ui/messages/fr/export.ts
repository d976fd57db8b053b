import type { messages as english } from '../en/export';
import type { Translation } from '../message-keys';

export const messages = {
  "export.progress.preparing": "Préparation de l’exportation …",
  "export.progress.destination": "Choix de la destination …",
  "export.progress.writing": "Enregistrement des fichiers …",
  "ith.export.done": "Fichiers de broderie exportés.",
  "ith.export.doneNoVp3": "Fichiers de broderie exportés. Le VP3 a été omis, car il ne conserve pas les détours de saut sûrs.",
  "ith.worksheet.instructions": "Étapes de travail",
} satisfies Translation<typeof english>;
