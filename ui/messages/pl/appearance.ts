export const messages: Readonly<Record<string, string>> = {
  "settings.appearance": "Wygląd",
  "settings.appearance.system": "Ustawienie systemowe",
  "settings.appearance.light": "Jasny",
  "settings.appearance.dark": "Ciemny",
};
