import type { messages as english } from '../en/font-favorites';
import type { Translation } from '../message-keys';

export const messages = {
  "dlg.text.favoriteLoadError": "Cette police enregistrée n’a pas pu être chargée.",
  "dlg.text.favoritesGroup": "Favoris",
  "dlg.text.favoriteAdd": "Ajouter « {name} » aux favoris",
  "dlg.text.favoriteRemove": "Retirer « {name} » des favoris",
  "dlg.text.favoriteSaveError": "La bibliothèque de polices n’a pas pu être chargée ou enregistrée. Tes favoris ne sont peut-être pas à jour.",
  "dlg.text.fontSaveError": "La police n’a pas pu être enregistrée dans la bibliothèque de polices ; elle n’est donc pas utilisée.",
  "dlg.text.fontMigrationPending": "Certaines polices d’une version précédente n’ont pas encore été transférées dans la bibliothèque de polices.",
} satisfies Translation<typeof english>;
