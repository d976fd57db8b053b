export const messages: Readonly<Record<string, string>> = {
  "settings.title": "Ustawienia",
  "settings.hideStatusBar": "Ukryj pasek stanu",
  "about.menu": "O programie Tessaryn",
  "about.version": "Wersja {version}",
};
