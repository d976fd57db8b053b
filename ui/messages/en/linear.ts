export const messages = {
  "linear.title": "Arrange in rows",
  "linear.countX": "Columns",
  "linear.countY": "Rows",
  "linear.gapX": "Horizontal gap (mm)",
  "linear.gapY": "Vertical gap (mm)",
  "linear.apply": "Arrange",
  "linear.hint": "Repeats the selection in a grid. The preview shows the result on the canvas.",
  "linear.summary": "Positions: {n} · {w} × {h} mm",
  "linear.limit": "Up to {n} positions and 10,000 objects in total. Reduce the count.",
} satisfies Readonly<Record<string, string>>;
