export const messages = {
  "num.scrubHint": "Drag sideways to change the value",
} satisfies Readonly<Record<string, string>>;
