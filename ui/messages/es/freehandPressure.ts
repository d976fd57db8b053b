import type { messages as english } from '../en/freehandPressure';
import type { Translation } from '../message-keys';

export const messages = {
  "editor.freehand.pressure": "Presión del lápiz",
  "editor.freehand.pressureHint": "La presión del lápiz fija el ancho del satén: aprieta más para una columna más ancha.",
  "editor.freehand.maxWidth": "Ancho máximo",
} satisfies Translation<typeof english>;
