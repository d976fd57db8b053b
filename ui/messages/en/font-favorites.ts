export const messages = {
  "dlg.text.favoriteLoadError": "This saved font could not be loaded.",
  "dlg.text.favoritesGroup": "Favourites",
  "dlg.text.favoriteAdd": "Add “{name}” to favourites",
  "dlg.text.favoriteRemove": "Remove “{name}” from favourites",
  "dlg.text.favoriteSaveError": "The font library could not be loaded or saved. Your favourites may not be up to date.",
  "dlg.text.fontSaveError": "The font could not be saved in the font library, so it is not used.",
  "dlg.text.fontMigrationPending": "Some fonts from an earlier version have not been moved into the font library yet.",
} satisfies Readonly<Record<string, string>>;
