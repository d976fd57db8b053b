import type { messages as english } from '../en/panels';
import type { Translation } from '../message-keys';

export const messages = {
  "settings.title": "Ustawienia",
  "settings.hideStatusBar": "Ukryj pasek stanu",
  "about.menu": "O programie Tessaryn",
  "about.version": "Wersja {version}",
  "tabs.limitReached": "Jednocześnie może być otwartych najwyżej {n} dokumentów. Najpierw zamknij kartę.",
} satisfies Translation<typeof english>;
