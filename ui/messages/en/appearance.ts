export const messages = {
  "settings.appearance": "Appearance",
  "settings.appearance.system": "System setting",
  "settings.appearance.light": "Light",
  "settings.appearance.dark": "Dark",
} satisfies Readonly<Record<string, string>>;
