export const messages = {
  "lines.stitching": "Stitching",
  "lines.single": "Single line",
  "lines.double": "Double line (redwork)",
  "lines.mode.redwork": "Redwork",
  "lines.routingHint": "Single follows each line once and jumps between ends. Redwork stitches every line twice in one continuous route without jumps. Centre line runs along the middle of a shape.",
  "lines.mixedHint": "The selected objects use different routes. Choose one to apply it to all.",
} satisfies Readonly<Record<string, string>>;
