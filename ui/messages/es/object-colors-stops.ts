import type { messages as english } from '../en/object-colors-stops';
import type { Translation } from '../message-keys';

export const messages = {
  "color.pickObject": "Tomar el color de un objeto",
  "color.pickObjectHint": "Haz clic en un objeto del lienzo para tomar su color.",
  "object.stopAfter": "Parada después de este objeto",
  "object.stopAfterSelection": "Parada después de la selección",
  "object.stopAfterInfo": "La máquina se detiene después de «{name}», por ejemplo para colocar tela. Vuelve a arrancarla para continuar.",
  "object.stopAfterHint": "Parada después de «{name}». Vuelve a arrancar la máquina para continuar.",
} satisfies Translation<typeof english>;
