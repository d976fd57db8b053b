import type { messages as english } from '../en/help';
import type { Translation } from '../message-keys';

export const messages = {
  "help.menu": "Manual / Ayuda",
  "help.title": "Manual",
  "help.windowTitle": "Tessaryn — Manual",
  "help.search": "Buscar en el manual …",
  "help.searchLabel": "Buscar en el manual",
  "help.contents": "Contenido",
  "help.results": "{n} resultados",
  "help.resultsOne": "1 resultado",
  "help.noResults": "No se encontró nada. Prueba con otro término: se busca en todo el texto.",
  "help.clearSearch": "Borrar búsqueda",
  "help.toTop": "Volver arriba",
} satisfies Translation<typeof english>;
