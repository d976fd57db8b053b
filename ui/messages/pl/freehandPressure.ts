import type { messages as english } from '../en/freehandPressure';
import type { Translation } from '../message-keys';

export const messages = {
  "editor.freehand.pressure": "Nacisk pióra",
  "editor.freehand.pressureHint": "Szerokość satyny zależy od nacisku pióra.",
  "editor.freehand.maxWidth": "Maks. szerokość",
} satisfies Translation<typeof english>;
