import type { messages as english } from '../en/glyphs';
import type { Translation } from '../message-keys';

export const messages = {
  "props.rotationAngle": "Kąt obrotu",
  "dlg.text.glyphs": "Znaki",
  "dlg.text.glyphTop": "Do początku listy znaków",
  "dlg.text.glyphSearch": "Szukaj znaku",
  "dlg.text.glyphInsert": "Wstaw",
  "dlg.text.glyphSpace": "Spacja",
  "dlg.text.glyphUnencoded": "bez kodu",
  "dlg.text.glyphEmpty": "Nie znaleziono żadnego znaku.",
} satisfies Translation<typeof english>;
