import type { messages as english } from '../en/documents';
import type { Translation } from '../message-keys';

export const messages = {
  "project.restored": "Przywrócono otwarte projekty.",
  "project.autosaveFailed": "Automatyczny zapis się nie powiódł. Zapisz swoją pracę.",
  "project.autosavePartial": "Nie wszystko udało się zapisać automatycznie. Zapisz swoją pracę.",
  "documents.nativeRequired": "Chronione projekty można zapisywać i otwierać tylko w zainstalowanej aplikacji Tessaryn.",
  "documents.io": "Nie udało się odczytać dokumentu lub zapisać go w całości. Spróbuj ponownie.",
  "documents.access": "Dostęp do poprzedniego pliku nie jest już możliwy. Wybierz ponownie jego lokalizację.",
  "documents.invalid": "To nie jest prawidłowy dokument Tessaryn.",
  "documents.version": "Ten plik wymaga nowszej wersji programu Tessaryn.",
  "documents.key": "Ta wersja aplikacji nie ma klucza pliku. Zaktualizuj Tessaryn.",
  "documents.authentication": "Plik jest uszkodzony lub został zmieniony poza programem Tessaryn.",
  "documents.tooLarge": "Ten plik jest zbyt duży, aby go przetworzyć na tym urządzeniu.",
  "documents.random": "Bezpieczne przygotowanie pliku jest niedostępne. Uruchom aplikację ponownie i spróbuj jeszcze raz.",
} satisfies Translation<typeof english>;
