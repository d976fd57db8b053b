export const messages: Readonly<Record<string, string>> = {
  "settings.appearance": "Apparence",
  "settings.appearance.system": "Réglage du système",
  "settings.appearance.light": "Clair",
  "settings.appearance.dark": "Sombre",
};
