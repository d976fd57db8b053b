import type { messages as english } from '../en/fontSafety';
import type { Translation } from '../message-keys';

export const messages = {
  "dlg.text.fontSkipped": "Nie udało się odczytać czcionki systemowej „{name}”; została pominięta.",
  "dlg.text.fontsSkipped": "Nie udało się odczytać czcionek systemowych ({n}); pominięto: {names}",
  "dlg.text.retryFonts": "Spróbuj ponownie",
  "dlg.text.fontPreviewUnavailable": "Nie udało się wczytać podglądu tej czcionki.",
  "dlg.text.fontTooLarge": "Plik czcionki jest większy niż 32 MB.",
  "dlg.text.fontNoOutlines": "Ta czcionka nie zawiera konturów znaków, których można użyć.",
} satisfies Translation<typeof english>;
