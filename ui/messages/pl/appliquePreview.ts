import type { messages as english } from '../en/appliquePreview';
import type { Translation } from '../message-keys';

export const messages = {
  "applique.contourPreviewHint": "Linia przerywana pokazuje kontur. Dostosuj odstęp i zaokrąglenie, a potem go utwórz.",
  "applique.contourPreviewPending": "Obliczanie podglądu …",
  "applique.contourPreviewFailed": "Nie udało się obliczyć podglądu.",
  "applique.contourDistanceSlider": "Odstęp konturu",
  "applique.contourSmoothSlider": "Zaokrąglenie konturu",
} satisfies Translation<typeof english>;
