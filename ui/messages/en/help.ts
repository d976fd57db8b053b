export const messages = {
  "help.windowTitle": "Tessaryn — Manual",
  "help.menu": "Manual",
  "help.placeholder": "The manual follows in a later version.",
  "eula.title": "Terms of use",
  "eula.scrollHint": "Please read the terms to the end.",
  "eula.accept": "Accept",
  "lang.aria": "Language",
} satisfies Readonly<Record<string, string>>;
