import type { messages as english } from '../en/iosDocuments';
import type { Translation } from '../message-keys';

export const messages = {
  "iosDocuments.replaceTitle": "Zastąpić istniejące pliki?",
  "iosDocuments.replaceAction": "Zastąp",
  "iosDocuments.error.access": "Dostęp do tej lokalizacji nie jest już możliwy. Wybierz folder ponownie.",
  "iosDocuments.error.unavailable": "Nie udało się odczytać ani zapisać pliku w tej lokalizacji. Sprawdź połączenie i wolne miejsce albo wybierz inny folder.",
  "iosDocuments.error.changed": "Plik zmienił się od potwierdzenia. Wybierz ponownie miejsce docelowe, aby potwierdzić zastąpienie.",
  "iosDocuments.error.targetRequired": "Wybierz miejsce docelowe dla przerwanego eksportu.",
  "iosDocuments.error.busy": "Wybór plików jest już otwarty.",
  "iosDocuments.error.name": "Nazwa pliku jest nieprawidłowa.",
  "iosDocuments.error.collision": "Plik o tej nazwie już istnieje.",
  "iosDocuments.resumeChoose": "Wybierz miejsce docelowe…",
  "iosDocuments.resumeTitle": "Dokończ przerwany eksport",
  "iosDocuments.chooseFolder": "Wybierz ponownie folder dokumentów, aby Tessaryn mógł w nim otwierać i zapisywać Twoje projekty.",
} satisfies Translation<typeof english>;
