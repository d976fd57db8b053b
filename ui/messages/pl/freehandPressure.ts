import type { messages as english } from '../en/freehandPressure';
import type { Translation } from '../message-keys';

export const messages = {
  "editor.freehand.pressure": "Nacisk pióra",
  "editor.freehand.pressureHint": "Nacisk pióra ustala szerokość satyny: naciśnij mocniej, aby kolumna była szersza.",
  "editor.freehand.maxWidth": "Maksymalna szerokość",
} satisfies Translation<typeof english>;
