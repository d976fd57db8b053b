import type { messages as english } from '../en/glyphs';
import type { Translation } from '../message-keys';

export const messages = {
  "props.rotationAngle": "Drehwinkel",
  "dlg.text.glyphs": "Sonderzeichen",
  "dlg.text.glyphTop": "Zurück zum ersten Zeichen",
  "dlg.text.glyphSearch": "Zeichen suchen",
  "dlg.text.glyphInsert": "Einfügen",
  "dlg.text.glyphSpace": "Leerzeichen",
  "dlg.text.glyphUnencoded": "ohne Code",
  "dlg.text.glyphEmpty": "Kein passendes Zeichen gefunden.",
} satisfies Translation<typeof english>;
