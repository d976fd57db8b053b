import type { messages as english } from '../en/iosDocuments';
import type { Translation } from '../message-keys';

export const messages = {
  "iosDocuments.error.access": "Brak dostępu do dokumentu.",
  "iosDocuments.error.unavailable": "Dokumenty nie są tu dostępne.",
  "iosDocuments.error.changed": "Dokument został w międzyczasie zmieniony.",
  "iosDocuments.error.targetRequired": "Najpierw wybierz lokalizację.",
  "iosDocuments.error.busy": "Dokument jest w użyciu. Spróbuj za chwilę.",
  "iosDocuments.error.name": "Nazwa pliku jest nieprawidłowa.",
  "iosDocuments.error.collision": "Plik o tej nazwie już tam istnieje.",
  "iosDocuments.replaceTitle": "Zastąpić istniejące pliki?",
  "iosDocuments.replaceAction": "Zastąp",
} satisfies Translation<typeof english>;
