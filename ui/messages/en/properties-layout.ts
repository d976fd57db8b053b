export const messages = {
  "props.transformTitle": "Position and size",
  "props.coordinateX": "X (mm)",
  "props.coordinateY": "Y (mm)",
} satisfies Readonly<Record<string, string>>;
