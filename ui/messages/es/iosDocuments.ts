import type { messages as english } from '../en/iosDocuments';
import type { Translation } from '../message-keys';

export const messages = {
  "iosDocuments.error.access": "No se puede acceder al documento.",
  "iosDocuments.error.unavailable": "Los documentos no están disponibles aquí.",
  "iosDocuments.error.changed": "El documento ha cambiado entretanto.",
  "iosDocuments.error.targetRequired": "Elige primero una ubicación.",
  "iosDocuments.error.busy": "El documento está en uso. Inténtalo de nuevo en un momento.",
  "iosDocuments.error.name": "El nombre de archivo no es válido.",
  "iosDocuments.error.collision": "Ya existe allí un archivo con ese nombre.",
  "iosDocuments.replaceTitle": "¿Reemplazar los archivos existentes?",
  "iosDocuments.replaceAction": "Reemplazar",
} satisfies Translation<typeof english>;
