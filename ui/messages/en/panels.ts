export const messages = {
  "settings.title": "Settings",
  "settings.hideStatusBar": "Hide the status bar",
  "about.menu": "About Tessaryn",
  "about.version": "Version {version}",
} satisfies Readonly<Record<string, string>>;
