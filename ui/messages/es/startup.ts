import type { messages as english } from '../en/startup';
import type { Translation } from '../message-keys';

export const messages = {
  "startup.starting": "Iniciando la aplicación …",
  "startup.restoring": "Restaurando los proyectos abiertos …",
  "startup.failed": "No se pudieron terminar de cargar los proyectos. Inténtalo de nuevo. Tu sesión guardada se conserva.",
  "crash.title": "Algo salió mal",
  "crash.body": "El programa no pudo seguir mostrándose. Suele ocurrir tras una actualización, cuando el navegador aún guarda en caché partes de la versión anterior.",
  "crash.saved": "Tu trabajo se guardó antes del error y debería volver tras recargar.",
  "crash.reload": "Recargar",
  "crash.details": "Detalles técnicos",
} satisfies Translation<typeof english>;
