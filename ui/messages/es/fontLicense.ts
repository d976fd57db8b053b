import type { messages as english } from '../en/fontLicense';
import type { Translation } from '../message-keys';

export const messages = {
  "fontLicense.never": "No volver a preguntar",
  "fontLicense.title": "Licencias de las fuentes",
  "fontLicense.project": "Este proyecto contiene las fuentes que usa, así que viajan con el archivo.",
  "fontLicense.backup": "La copia de seguridad contiene los archivos de fuente de tu biblioteca.",
  "fontLicense.responsibility": "Comparte fuentes solo cuando su licencia lo permita. Eres responsable de cumplir las condiciones de licencia.",
} satisfies Translation<typeof english>;
