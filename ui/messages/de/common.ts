export const messages: Readonly<Record<string, string>> = {
  "common.close": "Schließen",
  "common.cancel": "Abbrechen",
};
