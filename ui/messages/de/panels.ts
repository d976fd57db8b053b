export const messages: Readonly<Record<string, string>> = {
  "settings.title": "Einstellungen",
  "settings.hideStatusBar": "Statusleiste ausblenden",
  "about.menu": "Über Tessaryn",
  "about.version": "Version {version}",
};
