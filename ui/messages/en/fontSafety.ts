export const messages = {
  "dlg.text.fontSkipped": "The system font “{name}” could not be read and was skipped.",
  "dlg.text.fontsSkipped": "{n} system fonts could not be read and were skipped: {names}",
  "dlg.text.retryFonts": "Try again",
  "dlg.text.fontPreviewUnavailable": "The preview of this font could not be loaded.",
  "dlg.text.fontTooLarge": "The font file is larger than 32 MB.",
  "dlg.text.fontNoOutlines": "This font contains no usable letter outlines.",
} satisfies Readonly<Record<string, string>>;
