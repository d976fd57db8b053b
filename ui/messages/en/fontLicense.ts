export const messages = {
  "fontLicense.never": "Don’t ask again",
  "fontLicense.title": "Font licences",
  "fontLicense.project": "This project contains the fonts it uses, so they travel with the file.",
  "fontLicense.backup": "The backup contains the font files of your library.",
  "fontLicense.responsibility": "Only pass fonts on when their licence allows it. You are responsible for complying with the licence terms.",
} satisfies Readonly<Record<string, string>>;
