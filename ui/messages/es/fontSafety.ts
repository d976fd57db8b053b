import type { messages as english } from '../en/fontSafety';
import type { Translation } from '../message-keys';

export const messages = {
  "dlg.text.fontSkipped": "No se pudo leer la fuente del sistema «{name}» y se ha omitido.",
  "dlg.text.fontsSkipped": "No se pudieron leer {n} fuentes del sistema y se han omitido: {names}",
  "dlg.text.retryFonts": "Reintentar",
  "dlg.text.fontPreviewUnavailable": "No se pudo cargar la vista previa de esta fuente.",
  "dlg.text.fontTooLarge": "El archivo de fuente supera los 32 MB.",
  "dlg.text.fontNoOutlines": "Esta fuente no contiene contornos de letra utilizables.",
} satisfies Translation<typeof english>;
