import type { messages as english } from '../en/updates';
import type { Translation } from '../message-keys';

export const messages = {
  "updates.heading": "Actualizaciones",
  "updates.automatic": "Buscar actualizaciones al iniciar",
  "updates.available": "Versión {version} disponible",
  "updates.download": "Descargar",
  "updates.check": "Buscar actualizaciones",
  "updates.checking": "Buscando …",
  "updates.current": "Estás usando la versión actual.",
  "updates.failed": "No se pudo buscar actualizaciones. Inténtalo más tarde.",
} satisfies Translation<typeof english>;
