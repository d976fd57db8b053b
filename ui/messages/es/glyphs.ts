import type { messages as english } from '../en/glyphs';
import type { Translation } from '../message-keys';

export const messages = {
  "props.rotationAngle": "Ángulo de giro",
  "dlg.text.glyphs": "Caracteres especiales",
  "dlg.text.glyphTop": "Volver al primer carácter",
  "dlg.text.glyphSearch": "Buscar caracteres",
  "dlg.text.glyphInsert": "Insertar",
  "dlg.text.glyphSpace": "Espacio",
  "dlg.text.glyphUnencoded": "sin código",
  "dlg.text.glyphEmpty": "Ningún carácter coincide con la búsqueda.",
} satisfies Translation<typeof english>;
