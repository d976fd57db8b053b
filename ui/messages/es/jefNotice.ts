import type { messages as english } from '../en/jefNotice';
import type { Translation } from '../message-keys';

export const messages = {
  "jefNotice.title": "Paradas de la máquina en un archivo JEF",
  "jefNotice.body": "Este diseño contiene paradas de la máquina, por ejemplo para colocar o recortar la tela de un aplique. Las máquinas que leen JEF pueden saltarse estas paradas si agrupan las secciones del mismo color de hilo.",
  "jefNotice.setting": "Antes de bordar, desactiva en la máquina la agrupación de colores iguales.",
  "jefNotice.path": "En muchas máquinas está en el menú de ajustes de la unidad de bordado, en la ordenación de colores de hilo.",
  "jefNotice.never": "Exportar y no volver a preguntar",
  "jefNotice.export": "Exportar",
} satisfies Translation<typeof english>;
