export const messages: Readonly<Record<string, string>> = {
  "settings.appearance": "Darstellung",
  "settings.appearance.system": "Systemeinstellung",
  "settings.appearance.light": "Hell",
  "settings.appearance.dark": "Dunkel",
};
