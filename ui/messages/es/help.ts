import type { messages as english } from '../en/help';
import type { Translation } from '../message-keys';

export const messages = {
  "help.windowTitle": "Tessaryn — Manual",
  "help.menu": "Manual",
  "help.placeholder": "El manual llegará en una versión posterior.",
  "eula.title": "Condiciones de uso",
  "eula.scrollHint": "Lee las condiciones hasta el final.",
  "eula.accept": "Aceptar",
  "lang.aria": "Idioma",
} satisfies Translation<typeof english>;
