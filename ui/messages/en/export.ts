export const messages = {
  "export.progress.preparing": "Preparing export …",
  "export.progress.destination": "Choosing the destination …",
  "export.progress.writing": "Saving files …",
  "ith.export.done": "Stitch files exported.",
  "ith.export.doneNoVp3": "Stitch files exported. VP3 was omitted because it does not retain safe jump detours.",
  "ith.worksheet.instructions": "Work steps",
} satisfies Readonly<Record<string, string>>;
