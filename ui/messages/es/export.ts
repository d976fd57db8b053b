import type { messages as english } from '../en/export';
import type { Translation } from '../message-keys';

export const messages = {
  "export.progress.preparing": "Preparando la exportación …",
  "export.progress.destination": "Eligiendo el destino …",
  "export.progress.writing": "Guardando archivos …",
  "ith.export.done": "Archivos de bordado exportados.",
  "ith.export.doneNoVp3": "Archivos de bordado exportados. Se omitió VP3 porque no conserva los desvíos seguros de los saltos.",
  "ith.worksheet.instructions": "Pasos de trabajo",
} satisfies Translation<typeof english>;
