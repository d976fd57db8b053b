import type { messages as english } from '../en/documents';
import type { Translation } from '../message-keys';

export const messages = {
  "documents.invalid": "No es un documento válido de Tessaryn.",
  "documents.version": "Este archivo necesita una versión más reciente de Tessaryn.",
  "documents.key": "Esta versión de la aplicación no tiene la clave del archivo. Actualiza Tessaryn.",
  "documents.keyRing": "No se puede usar el llavero de claves de documentos {path}: {reason}. Los proyectos no se pueden guardar ni recuperar hasta que se repare ese archivo.",
  "documents.authentication": "El archivo está dañado o se modificó fuera de Tessaryn.",
  "documents.tooLarge": "Este archivo es demasiado grande para procesarlo en este dispositivo.",
  "documents.tooLargeToSave": "Este documento es demasiado grande para volver a abrirse, por eso no se ha guardado. Tu trabajo sigue abierto: hazlo más pequeño, por ejemplo sin la imagen de fondo, y vuelve a guardar.",
  "documents.random": "La preparación segura del archivo no está disponible. Reinicia la aplicación y vuelve a intentarlo.",
  "documents.io": "No se pudo leer o guardar por completo el documento. Inténtalo de nuevo.",
  "documents.access": "Ya no hay acceso al archivo anterior. Vuelve a elegir su ubicación.",
  "documents.nativeRequired": "Los proyectos protegidos solo se pueden guardar o abrir en la aplicación Tessaryn instalada.",
  "publication.invalid": "El paquete de exportación preparado no es válido. Vuelve a preparar la exportación.",
} satisfies Translation<typeof english>;
