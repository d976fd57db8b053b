import type { messages as english } from '../en/fontSafety';
import type { Translation } from '../message-keys';

export const messages = {
  "dlg.text.fontSkipped": "Die installierte Schrift „{name}“ ließ sich nicht lesen und wurde übersprungen.",
  "dlg.text.fontsSkipped": "{n} installierte Schriften ließen sich nicht lesen und wurden übersprungen: {names}",
  "dlg.text.retryFonts": "Erneut versuchen",
  "dlg.text.fontPreviewUnavailable": "Für diese Schrift kann keine Vorschau angezeigt werden.",
  "dlg.text.fontTooLarge": "Die Schriftdatei ist größer als 32 MB.",
  "dlg.text.fontNoOutlines": "Diese Schrift enthält keine nutzbaren Umrisse.",
} satisfies Translation<typeof english>;
