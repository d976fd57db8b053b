import type { messages as english } from '../en/appliquePreview';
import type { Translation } from '../message-keys';

export const messages = {
  "applique.contourPreviewHint": "Kontur otacza zaznaczone obiekty w wybranym odstępie. Dostosuj odstęp i zaokrąglenie.",
  "applique.contourPreviewPending": "Obliczanie konturu …",
  "applique.contourPreviewFailed": "Nie udało się obliczyć konturu.",
  "applique.contourDistanceSlider": "Suwak odstępu",
  "applique.contourSmoothSlider": "Suwak zaokrąglenia",
} satisfies Translation<typeof english>;
