import type { messages as english } from '../en/font-favorites';
import type { Translation } from '../message-keys';

export const messages = {
  "dlg.text.favoriteLoadError": "Nie udało się wczytać tej czcionki.",
  "dlg.text.favoritesGroup": "Ulubione",
  "dlg.text.favoriteAdd": "Dodaj {name} do ulubionych",
  "dlg.text.favoriteRemove": "Usuń {name} z ulubionych",
  "dlg.text.favoriteSaveError": "Nie udało się zapisać ulubionych czcionek.",
  "dlg.text.fontSaveError": "Nie udało się zapisać czcionki w bibliotece, więc nie zostanie użyta.",
  "dlg.text.fontMigrationPending": "Nie wszystkie dotychczasowe czcionki zostały jeszcze przeniesione. Spróbuj później.",
} satisfies Translation<typeof english>;
