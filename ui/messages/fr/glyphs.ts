import type { messages as english } from '../en/glyphs';
import type { Translation } from '../message-keys';

export const messages = {
  "props.rotationAngle": "Angle de rotation",
  "dlg.text.glyphs": "Caractères spéciaux",
  "dlg.text.glyphTop": "Revenir au premier caractère",
  "dlg.text.glyphSearch": "Rechercher un caractère",
  "dlg.text.glyphInsert": "Insérer",
  "dlg.text.glyphSpace": "Espace",
  "dlg.text.glyphUnencoded": "sans code",
  "dlg.text.glyphEmpty": "Aucun caractère ne correspond à ta recherche.",
} satisfies Translation<typeof english>;
