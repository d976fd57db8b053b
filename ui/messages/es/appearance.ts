export const messages: Readonly<Record<string, string>> = {
  "settings.appearance": "Apariencia",
  "settings.appearance.system": "Según el sistema",
  "settings.appearance.light": "Claro",
  "settings.appearance.dark": "Oscuro",
};
