import type { messages as english } from '../en/appliquePreview';
import type { Translation } from '../message-keys';

export const messages = {
  "applique.contourPreviewHint": "Die gestrichelte Linie zeigt den Umriss. Stell Abstand und Rundung ein und erstelle ihn dann.",
  "applique.contourPreviewPending": "Vorschau wird berechnet …",
  "applique.contourPreviewFailed": "Die Vorschau konnte nicht berechnet werden.",
  "applique.contourDistanceSlider": "Abstand des Umrisses",
  "applique.contourSmoothSlider": "Rundung des Umrisses",
} satisfies Translation<typeof english>;
