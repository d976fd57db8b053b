import type { messages as english } from '../en/font-favorites';
import type { Translation } from '../message-keys';

export const messages = {
  "dlg.text.favoriteLoadError": "No se pudo cargar esta fuente guardada.",
  "dlg.text.favoritesGroup": "Favoritas",
  "dlg.text.favoriteAdd": "Añadir «{name}» a favoritas",
  "dlg.text.favoriteRemove": "Quitar «{name}» de favoritas",
  "dlg.text.favoriteSaveError": "No se pudo cargar o guardar la biblioteca de fuentes. Puede que tus favoritas no estén al día.",
  "dlg.text.fontSaveError": "No se pudo guardar la fuente en la biblioteca de fuentes, así que no se usa.",
  "dlg.text.fontMigrationPending": "Algunas fuentes de una versión anterior todavía no se han trasladado a la biblioteca de fuentes.",
} satisfies Translation<typeof english>;
