export const messages: Readonly<Record<string, string>> = {
  "help.windowTitle": "Tessaryn — Podręcznik",
  "help.menu": "Podręcznik",
  "help.placeholder": "Podręcznik pojawi się w późniejszej wersji.",
  "eula.title": "Warunki korzystania",
  "eula.scrollHint": "Przeczytaj warunki do końca.",
  "eula.accept": "Akceptuję",
  "lang.aria": "Język",
};
