import type { messages as english } from '../en/font-favorites';
import type { Translation } from '../message-keys';

export const messages = {
  "dlg.text.favoriteLoadError": "Nie udało się wczytać tej zapisanej czcionki.",
  "dlg.text.favoritesGroup": "Ulubione",
  "dlg.text.favoriteAdd": "Dodaj „{name}” do ulubionych",
  "dlg.text.favoriteRemove": "Usuń „{name}” z ulubionych",
  "dlg.text.favoriteSaveError": "Nie udało się wczytać ani zapisać biblioteki czcionek. Ulubione mogą być nieaktualne.",
  "dlg.text.fontSaveError": "Nie udało się zapisać czcionki w bibliotece, więc nie zostanie użyta.",
  "dlg.text.fontMigrationPending": "Niektóre czcionki z wcześniejszej wersji nie zostały jeszcze przeniesione do biblioteki czcionek.",
} satisfies Translation<typeof english>;
