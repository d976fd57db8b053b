import type { messages as english } from '../en/appliquePreview';
import type { Translation } from '../message-keys';

export const messages = {
  "applique.contourPreviewHint": "La línea discontinua muestra el contorno. Ajusta la distancia y el suavizado y créalo.",
  "applique.contourPreviewPending": "Calculando la vista previa …",
  "applique.contourPreviewFailed": "No se pudo calcular la vista previa.",
  "applique.contourDistanceSlider": "Distancia del contorno",
  "applique.contourSmoothSlider": "Suavizado del contorno",
} satisfies Translation<typeof english>;
