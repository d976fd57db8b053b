import type { messages as english } from '../en/help';
import type { Translation } from '../message-keys';

export const messages = {
  "help.windowTitle": "Tessaryn — Podręcznik",
  "help.menu": "Podręcznik",
  "help.placeholder": "Podręcznik pojawi się w późniejszej wersji.",
  "eula.title": "Warunki korzystania",
  "eula.scrollHint": "Przeczytaj warunki do końca.",
  "eula.accept": "Akceptuję",
  "lang.aria": "Język",
} satisfies Translation<typeof english>;
