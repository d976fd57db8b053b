import type { messages as english } from '../en/fontLicense';
import type { Translation } from '../message-keys';

export const messages = {
  "fontLicense.never": "Kontynuuj i nie pytaj ponownie",
  "fontLicense.title": "Licencje czcionek",
  "fontLicense.project": "Projekt zapisuje dane użytych czcionek razem ze wzorem. Każdy, kto otrzyma ten plik, otrzyma też te czcionki.",
  "fontLicense.backup": "Kopia zapasowa zawiera pełne czcionki hafciarskie. Każdy, kto ją otrzyma, otrzyma też te czcionki.",
  "fontLicense.responsibility": "Przekazuj czcionki dalej tylko wtedy, gdy pozwala na to ich licencja. Odpowiadasz za to sam.",
} satisfies Translation<typeof english>;
