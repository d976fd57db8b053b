import type { messages as english } from '../en/appliquePreview';
import type { Translation } from '../message-keys';

export const messages = {
  "applique.contourPreviewHint": "La ligne pointillée montre le contour. Règle la distance et le lissage, puis crée-le.",
  "applique.contourPreviewPending": "Calcul de l’aperçu …",
  "applique.contourPreviewFailed": "L’aperçu du contour n’a pas pu être calculé.",
  "applique.contourDistanceSlider": "Distance du contour",
  "applique.contourSmoothSlider": "Lissage du contour",
} satisfies Translation<typeof english>;
