import type { messages as english } from '../en/exportLocation';
import type { Translation } from '../message-keys';

export const messages = {
  "exportLocation.title": "Exportación guardada",
  "exportLocation.filesHint": "Los archivos de bordado están en la app Archivos, en la carpeta de Tessaryn:",
  "exportLocation.filesPath": "Archivos → En mi iPad → Tessaryn",
  "exportLocation.photosHint": "La imagen está en la app Fotos, en tu fototeca:",
  "exportLocation.photosPath": "Fotos → Fototeca → Recientes",
  "exportLocation.never": "No volver a mostrar",
} satisfies Translation<typeof english>;
