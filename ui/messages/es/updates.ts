export const messages: Readonly<Record<string, string>> = {
  "updates.available": "Versión {version} disponible",
  "updates.download": "Descargar",
  "updates.check": "Buscar actualizaciones",
  "updates.checking": "Buscando …",
  "updates.current": "Estás usando la versión actual.",
  "updates.failed": "No se pudo buscar actualizaciones. Inténtalo más tarde.",
  "updates.heading": "Actualizaciones",
  "updates.automatic": "Buscar actualizaciones al iniciar",
};
