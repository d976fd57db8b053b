export const messages: Readonly<Record<string, string>> = {
  "settings.title": "Ajustes",
  "settings.hideStatusBar": "Ocultar la barra de estado",
  "about.menu": "Acerca de Tessaryn",
  "about.version": "Versión {version}",
};
