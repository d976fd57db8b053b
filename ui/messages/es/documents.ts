import type { messages as english } from '../en/documents';
import type { Translation } from '../message-keys';

export const messages = {
  "project.restored": "Se restauraron los proyectos abiertos.",
  "project.autosaveFailed": "El guardado automático falló. Guarda tu trabajo.",
  "project.autosavePartial": "No todo pudo guardarse automáticamente. Guarda tu trabajo.",
  "documents.nativeRequired": "Los proyectos protegidos solo se pueden guardar o abrir en la aplicación Tessaryn instalada.",
  "documents.io": "No se pudo leer el documento o guardarlo por completo. Inténtalo de nuevo.",
  "documents.access": "Ya no hay acceso al archivo anterior. Vuelve a elegir su ubicación.",
  "documents.invalid": "Esto no es un documento válido de Tessaryn.",
  "documents.version": "Este archivo requiere una versión más reciente de Tessaryn.",
  "documents.key": "Esta versión de la aplicación no tiene la clave del archivo. Actualiza Tessaryn.",
  "documents.authentication": "El archivo está dañado o se modificó fuera de Tessaryn.",
  "documents.tooLarge": "Este archivo es demasiado grande para procesarlo en este dispositivo.",
  "documents.random": "La preparación segura de archivos no está disponible. Reinicia la aplicación e inténtalo de nuevo.",
} satisfies Translation<typeof english>;
