import type { messages as english } from '../en/image-import';
import type { Translation } from '../message-keys';

export const messages = {
  "imageImport.readFailed": "Nie udało się odczytać pliku obrazu. Pobierz go na tablet i wybierz ponownie przez „Obraz z plików…”. (IMG-A01)",
  "imageImport.inputLimit": "Obraz przekracza 128 MB. Zapisz mniejszy plik PNG lub JPG. (IMG-A04)",
  "imageImport.dimensionsLimit": "Obraz przekracza limit importu wynoszący 250 milionów pikseli. (IMG-A07)",
  "imageImport.decodeFailed": "Android nie mógł zdekodować obrazu. Spróbuj z kopią w formacie PNG lub JPG. (IMG-A02)",
  "imageImport.writeFailed": "Nie udało się wewnętrznie przygotować obrazu. Sprawdź wolne miejsce na tablecie. (IMG-A03)",
  "imageImport.pickerUnavailable": "Systemowy wybór obrazów Androida jest niedostępny. Spróbuj „Obraz z plików…”. (IMG-A05)",
  "imageImport.transferFailed": "Przesyłanie obrazu zostało przerwane. Wybierz obraz ponownie. (IMG-A06)",
  "imageImport.targetHeight": "Wysokość docelowa",
  "imageImport.sizeAxis": "Rozmiar według",
  "imageImport.loadMemory": "Za mało pamięci na ten obraz. Zamknij inne aplikacje albo wybierz mniejszy obraz.",
  "imageImport.memory": "Za mało pamięci na tę analizę. Możesz zmniejszyć rozdzielczość do 1200 pikseli albo anulować import.",
  "imageImport.reduce": "Analizuj przy 1200 pikselach",
  "imageImport.resolution": "Analiza: {width} × {height} px",
  "imageImport.backgroundLabel": "Tylko tło",
  "imageImport.noiseLabel": "Szum obrazu",
  "imageImport.autoColorsLabel": "Kolory automatycznie",
  "imageImport.circlesLabel": "Okręgi/pierścienie",
  "imageImport.angleLabel": "Kąt wypełnienia",
  "imageImport.colorsPendingCompact": "Brak analizy.",
  "imageImport.thresholdLabel": "Próg",
} satisfies Translation<typeof english>;
