export const messages: Readonly<Record<string, string>> = {
  "settings.title": "Settings",
  "settings.hideStatusBar": "Hide the status bar",
  "about.menu": "About Tessaryn",
  "about.version": "Version {version}",
};
