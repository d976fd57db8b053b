import type { messages as english } from '../en/freehandPressure';
import type { Translation } from '../message-keys';

export const messages = {
  "editor.freehand.pressure": "Pression du stylet",
  "editor.freehand.pressureHint": "La pression du stylet fait varier la largeur du satin : plus tu appuies, plus la colonne est large.",
  "editor.freehand.maxWidth": "Largeur maximale",
} satisfies Translation<typeof english>;
