export const messages = {
  "applique.contourPreviewHint": "The dashed line shows the contour. Adjust distance and smoothing, then create it.",
  "applique.contourPreviewPending": "Calculating preview …",
  "applique.contourPreviewFailed": "The preview could not be calculated.",
  "applique.contourDistanceSlider": "Contour distance",
  "applique.contourSmoothSlider": "Contour smoothing",
} satisfies Readonly<Record<string, string>>;
