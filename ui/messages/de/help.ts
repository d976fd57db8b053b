export const messages: Readonly<Record<string, string>> = {
  "help.windowTitle": "Tessaryn — Handbuch",
  "help.menu": "Handbuch",
  "help.placeholder": "Das Handbuch folgt in einer späteren Fassung.",
  "eula.title": "Nutzungsbedingungen",
  "eula.scrollHint": "Bitte lies die Bedingungen bis zum Ende.",
  "eula.accept": "Akzeptieren",
  "lang.aria": "Sprache",
};
