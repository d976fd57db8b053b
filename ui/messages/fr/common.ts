import type { messages as english } from '../en/common';
import type { Translation } from '../message-keys';

export const messages = {
  "app.title": "Tessaryn",
  "app.notAvailable": "Non disponible dans cette version.",
  "common.ok": "OK",
  "common.cancel": "Annuler",
  "common.apply": "Appliquer",
  "common.close": "Fermer",
  "common.delete": "Supprimer",
  "common.width": "Largeur",
  "common.height": "Hauteur",
  "common.mm": "mm",
  "lang.aria": "Langue",
} satisfies Translation<typeof english>;
