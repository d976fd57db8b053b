import type { messages as english } from '../en/font-favorites';
import type { Translation } from '../message-keys';

export const messages = {
  "dlg.text.favoriteLoadError": "Diese gespeicherte Schrift konnte nicht geladen werden.",
  "dlg.text.favoritesGroup": "Favoriten",
  "dlg.text.favoriteAdd": "„{name}“ zu den Favoriten hinzufügen",
  "dlg.text.favoriteRemove": "„{name}“ aus den Favoriten entfernen",
  "dlg.text.favoriteSaveError": "Die Schriftbibliothek konnte nicht geladen oder gespeichert werden. Deine Favoriten sind vielleicht nicht aktuell.",
  "dlg.text.fontSaveError": "Die Schrift konnte nicht in der Bibliothek gespeichert werden und wird deshalb nicht verwendet.",
  "dlg.text.fontMigrationPending": "Ältere Schriften werden noch in die Bibliothek übernommen. Einige fehlen deshalb vielleicht noch.",
} satisfies Translation<typeof english>;
