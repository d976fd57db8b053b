import type { messages as english } from '../en/help';
import type { Translation } from '../message-keys';

export const messages = {
  "help.menu": "Handbuch / Hilfe",
  "help.title": "Handbuch",
  "help.windowTitle": "Tessaryn — Handbuch",
  "help.search": "Im Handbuch suchen …",
  "help.searchLabel": "Im Handbuch suchen",
  "help.contents": "Inhalt",
  "help.results": "{n} Treffer",
  "help.resultsOne": "1 Treffer",
  "help.noResults": "Nichts gefunden. Anderen Begriff versuchen — gesucht wird im gesamten Text.",
  "help.clearSearch": "Suche zurücksetzen",
  "help.toTop": "Nach oben",
} satisfies Translation<typeof english>;
