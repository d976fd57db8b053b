export const messages = {
  "editor.freehand.pressure": "Pen pressure",
  "editor.freehand.pressureHint": "Pen pressure sets the satin width: press harder for a wider column.",
  "editor.freehand.maxWidth": "Maximum width",
} satisfies Readonly<Record<string, string>>;
