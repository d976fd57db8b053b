import type { messages as english } from '../en/startup';
import type { Translation } from '../message-keys';

export const messages = {
  "startup.starting": "Iniciando la aplicación …",
  "startup.restoring": "Restaurando los proyectos abiertos …",
  "startup.failed": "No se pudieron terminar de cargar los proyectos. Inténtalo de nuevo. Tu sesión guardada se conserva.",
} satisfies Translation<typeof english>;
