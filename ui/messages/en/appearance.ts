export const messages: Readonly<Record<string, string>> = {
  "settings.appearance": "Appearance",
  "settings.appearance.system": "System setting",
  "settings.appearance.light": "Light",
  "settings.appearance.dark": "Dark",
};
