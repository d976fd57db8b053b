export const messages: Readonly<Record<string, string>> = {
  "common.close": "Zamknij",
  "common.cancel": "Anuluj",
};
