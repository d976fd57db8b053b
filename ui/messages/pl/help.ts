import type { messages as english } from '../en/help';
import type { Translation } from '../message-keys';

export const messages = {
  "help.menu": "Podręcznik / Pomoc",
  "help.title": "Podręcznik",
  "help.windowTitle": "Tessaryn — Podręcznik",
  "help.search": "Szukaj w podręczniku …",
  "help.searchLabel": "Szukaj w podręczniku",
  "help.contents": "Spis treści",
  "help.results": "Trafienia: {n}",
  "help.resultsOne": "1 trafienie",
  "help.noResults": "Nic nie znaleziono. Spróbuj innego słowa — przeszukiwany jest cały tekst.",
  "help.clearSearch": "Wyczyść wyszukiwanie",
  "help.toTop": "Do góry",
} satisfies Translation<typeof english>;
