import type { messages as english } from '../en/appliquePreview';
import type { Translation } from '../message-keys';

export const messages = {
  "applique.contourPreviewHint": "Die Vorschau zeigt den Umriss des Aufnähers. Stell Abstand und Rundung ein und erstelle ihn dann.",
  "applique.contourPreviewPending": "Umriss wird berechnet …",
  "applique.contourPreviewFailed": "Der Umriss konnte nicht berechnet werden.",
  "applique.contourDistanceSlider": "Abstand zu den Objekten",
  "applique.contourSmoothSlider": "Rundung der Einbuchtungen",
} satisfies Translation<typeof english>;
