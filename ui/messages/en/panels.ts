export const messages = {
  "settings.title": "Settings",
  "settings.hideStatusBar": "Hide the status bar",
  "about.menu": "About Tessaryn",
  "about.version": "Version {version}",
  "tabs.limitReached": "At most {n} documents can be open at once. Please close a tab first.",
} satisfies Readonly<Record<string, string>>;
