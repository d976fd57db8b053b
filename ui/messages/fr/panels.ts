export const messages: Readonly<Record<string, string>> = {
  "settings.title": "Paramètres",
  "settings.hideStatusBar": "Masquer la barre d’état",
  "about.menu": "À propos de Tessaryn",
  "about.version": "Version {version}",
};
