import type { messages as english } from '../en/iosDocuments';
import type { Translation } from '../message-keys';

export const messages = {
  "iosDocuments.replaceTitle": "¿Reemplazar los archivos existentes?",
  "iosDocuments.replaceAction": "Reemplazar",
  "iosDocuments.error.access": "Ya no hay acceso a esta ubicación. Vuelve a seleccionar la carpeta.",
  "iosDocuments.error.unavailable": "No se pudo leer ni guardar el archivo en esta ubicación. Comprueba la conexión y el espacio disponible, o elige otra carpeta.",
  "iosDocuments.error.changed": "Un archivo ha cambiado desde la confirmación. Vuelve a seleccionar el destino para confirmar el reemplazo.",
  "iosDocuments.error.targetRequired": "Elige un destino para la exportación interrumpida.",
  "iosDocuments.error.busy": "El selector de archivos ya está abierto.",
  "iosDocuments.error.name": "El nombre de archivo no es válido.",
  "iosDocuments.error.collision": "Ya existe un archivo con este nombre.",
  "iosDocuments.resumeChoose": "Elegir destino…",
  "iosDocuments.resumeTitle": "Terminar la exportación interrumpida",
  "iosDocuments.chooseFolder": "Vuelve a elegir la carpeta de documentos para que Tessaryn pueda abrir y guardar allí tus proyectos.",
} satisfies Translation<typeof english>;
