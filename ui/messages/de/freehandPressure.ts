import type { messages as english } from '../en/freehandPressure';
import type { Translation } from '../message-keys';

export const messages = {
  "editor.freehand.pressure": "Stiftdruck",
  "editor.freehand.pressureHint": "Stiftdruck steuert die Satinbreite: Fester Druck zeichnet breiter, leichter Druck schmaler.",
  "editor.freehand.maxWidth": "Größte Breite",
} satisfies Translation<typeof english>;
