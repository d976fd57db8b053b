import type { messages as english } from '../en/fontSafety';
import type { Translation } from '../message-keys';

export const messages = {
  "dlg.text.fontSkipped": "La police système « {name} » n’a pas pu être lue et a été ignorée.",
  "dlg.text.fontsSkipped": "{n} polices système n’ont pas pu être lues et ont été ignorées : {names}",
  "dlg.text.retryFonts": "Réessayer",
  "dlg.text.fontPreviewUnavailable": "L’aperçu de cette police n’a pas pu être chargé.",
  "dlg.text.fontTooLarge": "Le fichier de police dépasse 32 Mo.",
  "dlg.text.fontNoOutlines": "Cette police ne contient aucun contour de lettre utilisable.",
} satisfies Translation<typeof english>;
