import type { messages as english } from '../en/documents';
import type { Translation } from '../message-keys';

export const messages = {
  "documents.invalid": "To nie jest prawidłowy dokument Tessaryn.",
  "documents.version": "Ten plik wymaga nowszej wersji programu Tessaryn.",
  "documents.key": "Ta wersja aplikacji nie ma klucza do tego pliku. Zaktualizuj Tessaryn.",
  "documents.keyRing": "Nie można użyć pęku kluczy dokumentów {path}: {reason}. Projektów nie można zapisać ani przywrócić, dopóki ten plik nie zostanie naprawiony.",
  "documents.authentication": "Plik jest uszkodzony albo został zmieniony poza programem Tessaryn.",
  "documents.tooLarge": "Ten plik jest za duży, aby przetworzyć go na tym urządzeniu.",
  "documents.tooLargeToSave": "Ten dokument jest za duży, aby można go było ponownie otworzyć, dlatego nie został zapisany. Twoja praca jest nadal otwarta: zmniejsz ją, na przykład bez obrazu tła, i zapisz ponownie.",
  "documents.random": "Bezpieczne przygotowanie pliku jest niedostępne. Uruchom aplikację ponownie i spróbuj jeszcze raz.",
  "documents.io": "Nie udało się odczytać dokumentu ani zapisać go w całości. Spróbuj ponownie.",
  "documents.access": "Dostęp do poprzedniego pliku nie jest już możliwy. Wybierz ponownie jego lokalizację.",
  "documents.nativeRequired": "Chronione projekty można zapisywać i otwierać tylko w zainstalowanej aplikacji Tessaryn.",
  "publication.invalid": "Przygotowany pakiet eksportu jest nieprawidłowy. Przygotuj eksport ponownie.",
} satisfies Translation<typeof english>;
