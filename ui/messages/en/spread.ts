export const messages = {
  "spread.title": "Spread apart",
  "spread.amount": "Spread (%)",
  "spread.apply": "Spread",
  "spread.hint": "100% doubles the distances between object centres. Objects keep their size.",
  "spread.units": "Units: {n}",
  "spread.tooFew": "Select at least two objects or groups to spread.",
  "spread.skipped": "Skipped (locked): {names}",
  "spread.limit": "At most {n} % here, or objects would leave the working area.",
  "spread.coincident": "All selected objects share the same centre, so there is no direction to spread them.",
  "spread.positionLimit": "The objects cannot move further without leaving the working area.",
} satisfies Readonly<Record<string, string>>;
