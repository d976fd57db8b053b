import type { messages as english } from '../en/help';
import type { Translation } from '../message-keys';

export const messages = {
  "help.windowTitle": "Tessaryn — Handbuch",
  "help.menu": "Handbuch",
  "help.placeholder": "Das Handbuch folgt in einer späteren Fassung.",
  "eula.title": "Nutzungsbedingungen",
  "eula.scrollHint": "Bitte lies die Bedingungen bis zum Ende.",
  "eula.accept": "Akzeptieren",
  "lang.aria": "Sprache",
} satisfies Translation<typeof english>;
