import type { messages as english } from '../en/image-import';
import type { Translation } from '../message-keys';

export const messages = {
  "imageImport.readFailed": "No se pudo leer el archivo de imagen. Descárgalo en la tableta y vuelve a seleccionarlo con «Imagen desde Archivos…». (IMG-A01)",
  "imageImport.inputLimit": "La imagen supera los 128 MB. Guarda un archivo PNG o JPG más pequeño. (IMG-A04)",
  "imageImport.dimensionsLimit": "La imagen supera el límite de importación de 250 millones de píxeles. (IMG-A07)",
  "imageImport.decodeFailed": "Android no pudo descodificar la imagen. Prueba con una copia en PNG o JPG. (IMG-A02)",
  "imageImport.writeFailed": "No se pudo preparar la imagen internamente. Comprueba el espacio libre en la tableta. (IMG-A03)",
  "imageImport.pickerUnavailable": "El selector de imágenes de Android no está disponible. Prueba con «Imagen desde Archivos…». (IMG-A05)",
  "imageImport.transferFailed": "Se interrumpió la transferencia de la imagen. Vuelve a seleccionarla. (IMG-A06)",
  "imageImport.targetHeight": "Alto final",
  "imageImport.sizeAxis": "Fijar tamaño por",
  "imageImport.loadMemory": "No hay memoria suficiente para esta imagen. Cierra otras apps o elige una imagen más pequeña.",
  "imageImport.memory": "No hay memoria suficiente para este análisis. Puedes reducir la resolución a 1200 píxeles o cancelar la importación.",
  "imageImport.reduce": "Analizar a 1200 píxeles",
  "imageImport.resolution": "Análisis: {width} × {height} px",
  "imageImport.backgroundLabel": "Solo fondo",
  "imageImport.noiseLabel": "Ruido de imagen",
  "imageImport.autoColorsLabel": "Colores automáticos",
  "imageImport.circlesLabel": "Círculos/anillos",
  "imageImport.angleLabel": "Ángulo de relleno",
  "imageImport.colorsPendingCompact": "Todavía sin analizar.",
  "imageImport.thresholdLabel": "Umbral",
} satisfies Translation<typeof english>;
