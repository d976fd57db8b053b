import type { messages as english } from '../en/glyphs';
import type { Translation } from '../message-keys';

export const messages = {
  "props.rotationAngle": "Kąt obrotu",
  "dlg.text.glyphs": "Znaki specjalne",
  "dlg.text.glyphTop": "Wróć do pierwszego znaku",
  "dlg.text.glyphSearch": "Szukaj znaków",
  "dlg.text.glyphInsert": "Wstaw",
  "dlg.text.glyphSpace": "Spacja",
  "dlg.text.glyphUnencoded": "bez kodu",
  "dlg.text.glyphEmpty": "Żaden znak nie pasuje do wyszukiwania.",
} satisfies Translation<typeof english>;
