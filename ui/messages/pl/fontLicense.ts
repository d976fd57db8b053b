import type { messages as english } from '../en/fontLicense';
import type { Translation } from '../message-keys';

export const messages = {
  "fontLicense.never": "Nie pytaj ponownie",
  "fontLicense.title": "Licencje czcionek",
  "fontLicense.project": "Ten projekt zawiera używane czcionki, więc trafiają one razem z plikiem do każdego, kto go otrzyma.",
  "fontLicense.backup": "Kopia zapasowa zawiera pliki czcionek z Twojej biblioteki.",
  "fontLicense.responsibility": "Przekazuj czcionki dalej tylko wtedy, gdy pozwala na to ich licencja. Odpowiadasz za przestrzeganie warunków licencji.",
} satisfies Translation<typeof english>;
