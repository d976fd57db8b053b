export const messages = {
  "props.rotationAngle": "Rotation angle",
  "dlg.text.glyphs": "Special characters",
  "dlg.text.glyphTop": "Back to the first character",
  "dlg.text.glyphSearch": "Search characters",
  "dlg.text.glyphInsert": "Insert",
  "dlg.text.glyphSpace": "Space",
  "dlg.text.glyphUnencoded": "no code",
  "dlg.text.glyphEmpty": "No character matches your search.",
} satisfies Readonly<Record<string, string>>;
