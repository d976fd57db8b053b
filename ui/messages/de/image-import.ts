import type { messages as english } from '../en/image-import';
import type { Translation } from '../message-keys';

export const messages = {
  "imageImport.readFailed": "Die Bilddatei konnte nicht gelesen werden. Lade sie auf das Tablet herunter und wähle sie erneut über „Bild aus Dateien…“. (IMG-A01)",
  "imageImport.inputLimit": "Das Bild ist größer als 128 MB. Speichere eine kleinere PNG- oder JPG-Datei. (IMG-A04)",
  "imageImport.dimensionsLimit": "Das Bild überschreitet die Importgrenze von 250 Millionen Pixeln. (IMG-A07)",
  "imageImport.decodeFailed": "Android konnte das Bild nicht entschlüsseln. Versuche es mit einer PNG- oder JPG-Kopie. (IMG-A02)",
  "imageImport.writeFailed": "Das Bild konnte intern nicht vorbereitet werden. Prüfe den freien Speicher auf dem Tablet. (IMG-A03)",
  "imageImport.pickerUnavailable": "Die Bildauswahl von Android ist nicht verfügbar. Versuche es mit „Bild aus Dateien…“. (IMG-A05)",
  "imageImport.transferFailed": "Die Bildübertragung wurde unterbrochen. Wähle das Bild erneut. (IMG-A06)",
  "imageImport.targetHeight": "Zielhöhe",
  "imageImport.sizeAxis": "Größe festlegen über",
  "imageImport.loadMemory": "Für dieses Bild reicht der Speicher nicht. Schließe andere Apps oder wähle ein kleineres Bild.",
  "imageImport.memory": "Für diese Analyse reicht der Speicher nicht. Du kannst die Auflösung auf 1200 Pixel verringern oder den Import abbrechen.",
  "imageImport.reduce": "Mit 1200 Pixeln analysieren",
  "imageImport.resolution": "Analyse: {width} × {height} px",
  "imageImport.backgroundLabel": "Nur als Hintergrund",
  "imageImport.noiseLabel": "Bildrauschen",
  "imageImport.autoColorsLabel": "Farben automatisch",
  "imageImport.circlesLabel": "Kreise/Ringe",
  "imageImport.angleLabel": "Füllwinkel",
  "imageImport.colorsPendingCompact": "Noch keine Analyse.",
  "imageImport.thresholdLabel": "Schwelle",
} satisfies Translation<typeof english>;
