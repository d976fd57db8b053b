import type { messages as english } from '../en/common';
import type { Translation } from '../message-keys';

export const messages = {
  "app.title": "Tessaryn",
  "app.notAvailable": "No disponible en esta versión.",
  "common.ok": "Aceptar",
  "common.cancel": "Cancelar",
  "common.apply": "Aplicar",
  "common.close": "Cerrar",
  "common.delete": "Eliminar",
  "common.width": "Ancho",
  "common.height": "Alto",
  "common.mm": "mm",
  "lang.aria": "Idioma",
} satisfies Translation<typeof english>;
