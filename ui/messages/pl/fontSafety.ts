import type { messages as english } from '../en/fontSafety';
import type { Translation } from '../message-keys';

export const messages = {
  "dlg.text.fontSkipped": "Nie udało się wczytać czcionki {name}.",
  "dlg.text.fontsSkipped": "Nie udało się wczytać czcionek ({n}): {names}",
  "dlg.text.retryFonts": "Spróbuj ponownie",
  "dlg.text.fontPreviewUnavailable": "Podgląd tej czcionki jest niedostępny.",
  "dlg.text.fontTooLarge": "Plik czcionki jest za duży (maks. 32 MB).",
  "dlg.text.fontNoOutlines": "Ta czcionka nie zawiera konturów znaków, których można użyć.",
} satisfies Translation<typeof english>;
